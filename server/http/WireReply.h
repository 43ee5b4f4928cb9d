#pragma once
// A Reply as it goes on the wire: the status line and header fields written
// into one text, the body sent after it as it is (never copied). The server's
// own fields come first and last: `Server` first, then the reply's fields in
// the order set (a name set again, in any case, takes the later place), then
// `Connection: close` when the connection ends after it and the length of
// the body, also for a HEAD answer, which sends no body.

#include <string>

#include "http/Message.h"

namespace stageserver {

/// The status line and header of `reply`, up to and with the empty line.
/// `keepAlive`: the connection takes another request after this one. A HEAD
/// answer has the same head and leaves out the body.
std::string wireReplyHead(const Reply& reply, bool keepAlive);

}  // namespace stageserver
