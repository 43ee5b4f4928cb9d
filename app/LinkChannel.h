#pragma once
// The channel through which a second start of the game hands its link to the
// game already running on the same data folder: a Unix socket that only the
// same user can open, in $XDG_RUNTIME_DIR/pomu-plus/ (else in the data
// folder). One message per connection: the link's bytes (or "raise", which
// asks the game to bring its window to the front), then end of input;
// the answer is "ok\n" or "refused: <reason>\n". A peer has one deadline for
// its whole message, and the listener serves every peer at once, so a slow or
// stuck peer delays neither another peer nor the end of the game.

#include <functional>
#include <string>
#include <thread>
#include <vector>

/// The message of a second start without a link: the running game raises its window.
inline constexpr const char* kRaiseMessage = "raise";

/// The socket path of the game that runs on `dataDir` (an absolute path):
/// "$XDG_RUNTIME_DIR/pomu-plus/game-<hash of the folder>.sock" when that
/// folder is private to this user (it is created so), else
/// "<dataDir>/game.sock". "" when neither fits in a socket address.
std::string linkChannelPath(const std::string& dataDir);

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
    struct Peer;
    void serve();
    /// Takes a new connection: a peer of another user is refused at once.
    void accept(std::vector<Peer>& peers);
    /// Reads what `peer` sent; true once the connection is done with.
    bool readFrom(Peer& peer);
    /// The answer to a whole message: the place where each kind of message
    /// the channel carries is told apart and handled.
    std::string replyTo(const std::string& message);
    /// Answers with a refusal and reads the rest of the message (so closing
    /// does not reset the connection before the answer is read).
    void refuse(Peer& peer, const std::string& reason);

    LinkHandler onLink_;
    RefusalHandler onRefused_;
    std::function<void()> onRaise_;
    std::string path_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};  // a pipe whose write end ends the thread
    std::thread thread_;
};

/// How handing a link to the running game went.
enum class LinkDelivery {
    Taken,        ///< the game answered that it took the link
    Unreachable,  ///< nothing listens at the path (yet): nothing was sent
    NotTaken,     ///< the link was sent and refused, or no answer came in time
};

/// Sends `link` (or kRaiseMessage) to the game listening at `path` and waits (for at most the
/// channel's deadline) for its answer; unless it was taken, `why` says why
/// not. Only Unreachable may be tried again: a link that was sent may have
/// been recorded.
LinkDelivery sendLinkToRunningGame(const std::string& path, const std::string& link, std::string& why);
