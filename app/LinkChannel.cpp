#include "LinkChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "text/HandOver.h"
#include "text/TextHash.h"

namespace {

using Clock = std::chrono::steady_clock;

/// How long a whole message (or a whole answer) may take, from the
/// connection on.
constexpr auto kMessageDeadline = std::chrono::seconds(2);
/// How much of a refused message's remainder is read before the connection closes.
constexpr size_t kDrainLimit = 1 << 20;
/// How many peers are served at once; one more is refused at once.
constexpr size_t kMaxPeers = 32;

/// "$XDG_RUNTIME_DIR/pomu-plus", created for this user only; "" when it is
/// unset or the folder is not a private folder of this user.
std::string privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return "";
    const std::string dir = std::string(runtime) + "/pomu-plus";
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077))
        return "";
    return dir;
}

bool fitsAddress(const std::string& path) { return path.size() < sizeof(sockaddr_un::sun_path); }

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

/// The user id of the process at the other end of `fd`; false when unknown.
bool peerUser(int fd, uid_t& uid) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
    uid = cred.uid;
    return true;
}

/// Milliseconds left until `deadline` (0 once it passed), for poll.
int msUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

/// Reads until end of input, stopping once more than `limit` bytes came;
/// false when `deadline` passed first or the read failed.
bool readUntil(int fd, size_t limit, Clock::time_point deadline, std::string& out) {
    char buffer[1024];
    while (out.size() <= limit) {
        pollfd one{fd, POLLIN, 0};
        if (poll(&one, 1, msUntil(deadline)) != 1) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string linkChannelPath(const std::string& dataDir) {
    const std::string runtime = privateRuntimeFolder();
    if (!runtime.empty()) {
        const std::string path = runtime + "/game-" + textHash(dataDir) + ".sock";
        if (fitsAddress(path)) return path;
    }
    const std::string path = dataDir + "/game.sock";
    return fitsAddress(path) ? path : "";
}

LinkListener::LinkListener(LinkHandler onLink, RefusalHandler onRefused)
    : onLink_(std::move(onLink)), onRefused_(std::move(onRefused)) {}

LinkListener::~LinkListener() {
    if (thread_.joinable()) {
        const char stop = 0;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {wake_[0], wake_[1], socket_})
        if (fd >= 0) close(fd);
    if (!path_.empty()) unlink(path_.c_str());
}

bool LinkListener::start(const std::string& path, std::string& why) {
    if (path.empty() || !fitsAddress(path)) {
        why = "no socket path fits in a socket address";
        return false;
    }
    // Only a socket is replaced: a file of the same name stays.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            why = "'" + path + "' exists and is not a socket";
            return false;
        }
        unlink(path.c_str());
    }
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    const sockaddr_un address = addressOf(path);
    // Read and write for this user only, from the moment it exists.
    const mode_t before = umask(0177);
    const int bound = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    umask(before);
    if (bound != 0) {
        why = "cannot listen on '" + path + "': " + std::strerror(error);
        return false;
    }
    path_ = path;
    if (listen(socket_, 8) != 0) {
        why = "cannot listen on '" + path + "': " + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

/// One connection being served: what it sent so far, until when it may send.
struct LinkListener::Peer {
    int fd = -1;
    Clock::time_point deadline;
    std::string message;
    /// Refused and answered: what else comes is read and dropped.
    bool draining = false;
    size_t drained = 0;
};

void LinkListener::serve() {
    std::vector<Peer> peers;
    for (;;) {
        std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {socket_, POLLIN, 0}};
        Clock::time_point next = Clock::now() + std::chrono::hours(1);
        for (const Peer& peer : peers) {
            watched.push_back({peer.fd, POLLIN, 0});
            next = std::min(next, peer.deadline);
        }
        if (poll(watched.data(), watched.size(), peers.empty() ? -1 : msUntil(next)) < 0 && errno != EINTR) break;
        if (watched[0].revents) break;
        // Each peer once: what it sent, or its deadline.
        std::vector<Peer> open;
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer& peer = peers[i];
            bool done = false;
            if (watched[i + 2].revents) {
                done = readFrom(peer);
            } else if (Clock::now() >= peer.deadline) {
                if (!peer.draining) refuse(peer, "a peer that sent no whole message in time");
                done = true;
            }
            if (done) {
                close(peer.fd);
            } else {
                open.push_back(std::move(peer));
            }
        }
        peers = std::move(open);
        if (watched[1].revents & POLLIN) accept(peers);
    }
    for (const Peer& peer : peers) close(peer.fd);
}

void LinkListener::accept(std::vector<Peer>& peers) {
    const int fd = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    Peer peer;
    peer.fd = fd;
    peer.deadline = Clock::now() + kMessageDeadline;
    uid_t uid = 0;
    if (!peerUser(fd, uid)) {
        refuse(peer, "a peer whose user is unknown");
    } else if (uid != geteuid()) {
        refuse(peer, "a peer of another user (uid " + std::to_string(uid) + ")");
    } else if (peers.size() >= kMaxPeers) {
        refuse(peer, "a peer beyond the " + std::to_string(kMaxPeers) + " served at once");
    }
    peers.push_back(std::move(peer));
}

bool LinkListener::readFrom(Peer& peer) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(peer.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        if (n == 0) break;
        if (peer.draining) {
            peer.drained += static_cast<size_t>(n);
            if (peer.drained > kDrainLimit) return true;
            continue;
        }
        peer.message.append(buffer, static_cast<size_t>(n));
        if (peer.message.size() > kMaxHandOverLinkBytes) {
            refuse(peer, "a message longer than " + std::to_string(kMaxHandOverLinkBytes) + " bytes");
            return false;
        }
    }
    // The end of input: a whole message (or the end of a refused one).
    if (!peer.draining) sendAll(peer.fd, replyTo(peer.message));
    return true;
}

std::string LinkListener::replyTo(const std::string& message) {
    if (message == kRaiseMessage && onRaise_) {
        onRaise_();
        return "ok\n";
    }
    if (std::string problem = handOverLinkProblem(message); !problem.empty()) {
        onRefused_(problem);
        return "refused: " + problem + "\n";
    }
    onLink_(message);
    return "ok\n";
}

void LinkListener::refuse(Peer& peer, const std::string& reason) {
    onRefused_(reason);
    sendAll(peer.fd, "refused: " + reason + "\n");
    shutdown(peer.fd, SHUT_WR);
    peer.draining = true;
}

LinkDelivery sendLinkToRunningGame(const std::string& path, const std::string& link, std::string& why) {
    why.clear();
    if (path.empty() || !fitsAddress(path)) {
        why = "no socket path fits in a socket address";
        return LinkDelivery::Unreachable;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return LinkDelivery::Unreachable;
    }
    const sockaddr_un address = addressOf(path);
    uid_t owner = 0;
    std::string reply;
    LinkDelivery delivery = LinkDelivery::NotTaken;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        why = "cannot reach '" + path + "': " + std::strerror(errno);
        delivery = LinkDelivery::Unreachable;
    } else if (!peerUser(fd, owner) || owner != geteuid()) {
        // Only the player's own game gets the player's link.
        why = "'" + path + "' is served by another user";
    } else {
        // A refused message may end the connection before all of it is sent; the answer says why.
        if (sendAll(fd, link)) shutdown(fd, SHUT_WR);
        // A whole answer line counts even when the connection ends in a reset after it.
        readUntil(fd, 512, Clock::now() + kMessageDeadline, reply);
        if (reply.empty() || reply.back() != '\n') {
            why = "the running game did not answer";
        } else if (reply != "ok\n") {
            why = "the running game " + engine::escapeControlBytes(reply.substr(0, reply.find('\n')));
        } else {
            delivery = LinkDelivery::Taken;
        }
    }
    close(fd);
    return delivery;
}
