#pragma once
// The channel through which a second start of the game hands its link to the
// game already running on the same data folder: a Unix socket that only the
// same user can open, in $XDG_RUNTIME_DIR/pomu-plus/ (else in the data
// folder). One message per connection: the link's bytes (or "raise", which
// asks the game to bring its window to the front), then end of input; the
// answer is "ok\n" or "refused: <reason>\n".

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

/// The longest hand-over link the channel carries, in bytes.
constexpr size_t kMaxHandOverLinkBytes = 4096;
/// The message of a second start without a link: the running game raises its window.
inline constexpr const char* kRaiseMessage = "raise";

/// The socket path of the game that runs on `dataDir` (an absolute path):
/// "$XDG_RUNTIME_DIR/pomu-plus/game-<hash of the folder>.sock" when that
/// folder is private to this user (it is created so), else
/// "<dataDir>/game.sock". "" when neither fits in a socket address.
std::string linkChannelPath(const std::string& dataDir);

/// Why a message is not a hand-over link ("" when it is one): too long,
/// control characters, or not a pomu-plus:// link.
std::string linkMessageProblem(const std::string& message);

/// Listens on the channel on a thread of its own until it is destroyed.
class LinkListener {
public:
    /// Receives an accepted link, on the listener's thread.
    using LinkHandler = std::function<void(const std::string& link)>;
    /// Receives the reason a peer or its message was refused, on the listener's thread.
    using RefusalHandler = std::function<void(const std::string& reason)>;

    LinkListener(LinkHandler onLink, RefusalHandler onRefused);
    /// Receives the raise message, on the listener's thread (set before start).
    void setRaiseHandler(std::function<void()> onRaise) { onRaise_ = std::move(onRaise); }
    /// Stops the thread and removes the socket.
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    /// Binds `path` (replacing a socket left there by a game that ended
    /// without removing it; the caller holds the data folder's lock) with
    /// permissions for this user only, and starts listening. False with
    /// `why` when it cannot.
    bool start(const std::string& path, std::string& why);

private:
    void serve();
    void answer(int peer);

    LinkHandler onLink_;
    RefusalHandler onRefused_;
    std::function<void()> onRaise_;
    std::string path_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};  // a pipe whose write end ends the thread
    std::thread thread_;
};

/// Sends `link` (or kRaiseMessage) to the game listening at `path` and waits
/// for its answer. True when it took the message; else `why` says why not.
bool sendLinkToRunningGame(const std::string& path, const std::string& link, std::string& why);
