#include "LinkChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProgramOptions.h"

namespace {

/// How long one side waits for the other's next bytes, in milliseconds.
constexpr int kPatienceMs = 2000;
/// How much of a refused message's remainder is read before the connection closes.
constexpr size_t kDrainLimit = 1 << 20;

/// FNV-1a, 64 bits: the same name for the same folder in every build.
std::string folderHash(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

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

/// Waits up to kPatienceMs for `fd` to become readable.
bool waitReadable(int fd) {
    pollfd one{fd, POLLIN, 0};
    return poll(&one, 1, kPatienceMs) == 1;
}

/// Reads until end of input, stopping once more than `limit` bytes came;
/// false when the peer went silent or the read failed.
bool readAll(int fd, size_t limit, std::string& out) {
    char buffer[1024];
    while (out.size() <= limit) {
        if (!waitReadable(fd)) return false;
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
        const std::string path = runtime + "/game-" + folderHash(dataDir) + ".sock";
        if (fitsAddress(path)) return path;
    }
    const std::string path = dataDir + "/game.sock";
    return fitsAddress(path) ? path : "";
}

std::string linkMessageProblem(const std::string& message) {
    if (message.size() > kMaxHandOverLinkBytes)
        return "a message longer than " + std::to_string(kMaxHandOverLinkBytes) + " bytes";
    for (unsigned char c : message)
        if (c < 0x20 || c == 0x7f) return "a message with control characters";
    if (!handOverTextOfLink(message)) return "a message that is not a pomu-plus:// link";
    return "";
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

void LinkListener::serve() {
    for (;;) {
        pollfd watched[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents) return;
        if (!(watched[0].revents & POLLIN)) continue;
        const int peer = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        answer(peer);
        close(peer);
    }
}

void LinkListener::answer(int peer) {
    std::string problem;
    uid_t uid = 0;
    std::string message;
    if (!peerUser(peer, uid)) {
        problem = "a peer whose user is unknown";
    } else if (uid != geteuid()) {
        problem = "a peer of another user (uid " + std::to_string(uid) + ")";
    } else if (!readAll(peer, kMaxHandOverLinkBytes, message)) {
        problem = "a peer that sent no whole message";
    } else if (message == kRaiseMessage && onRaise_) {
        onRaise_();
        sendAll(peer, "ok\n");
        return;
    } else {
        problem = linkMessageProblem(message);
    }
    if (!problem.empty()) {
        onRefused_(problem);
        sendAll(peer, "refused: " + problem + "\n");
        // The rest of an overlong message is read and dropped (up to a bound), so
        // that closing does not reset the connection before the answer is read.
        shutdown(peer, SHUT_WR);
        std::string rest;
        if (!message.empty()) readAll(peer, kDrainLimit, rest);
        return;
    }
    onLink_(message);
    sendAll(peer, "ok\n");
}

bool sendLinkToRunningGame(const std::string& path, const std::string& link, std::string& why) {
    why.clear();
    if (path.empty() || !fitsAddress(path)) {
        why = "no socket path fits in a socket address";
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    const sockaddr_un address = addressOf(path);
    uid_t owner = 0;
    std::string reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        why = "cannot reach '" + path + "': " + std::strerror(errno);
    } else if (!peerUser(fd, owner) || owner != geteuid()) {
        // Only the player's own game gets the player's link.
        why = "'" + path + "' is served by another user";
    } else {
        // A refused message may end the connection before all of it is sent; the answer says why.
        if (sendAll(fd, link)) shutdown(fd, SHUT_WR);
        // A whole answer line counts even when the connection ends in a reset after it.
        readAll(fd, 512, reply);
        if (reply.empty() || reply.back() != '\n') {
            why = "the running game did not answer";
        } else if (reply != "ok\n") {
            why = "the running game " + reply.substr(0, reply.find('\n'));
        }
    }
    close(fd);
    return why.empty();
}
