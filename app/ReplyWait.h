#pragma once
// Headless runs take the network out of the timing: at the start of a frame,
// the replies of every request still running are waited for (in real time,
// while the virtual clock stands still) and delivered in that frame. So a
// reply always arrives in the frame after its request, whatever the server's
// speed, and a replayed game meets its replies at the same frames.

#include <chrono>

/// Waits until every request of the calling thread's HTTP client has been
/// answered, running the main-thread queue that delivers the replies. Gives
/// up (false, with a log line) after `limit` of real time.
bool deliverPendingReplies(std::chrono::milliseconds limit = std::chrono::seconds(60));
