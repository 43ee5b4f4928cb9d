// One game per data folder: the channel that carries links to the running
// game, the lock on the folder, and what a second start of the game does.

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "BackgroundProgram.h"
#include "RunningGame.h"
#include "LinkChannel.h"
#include "ProgramRun.h"
#include "text/HandOver.h"

namespace {

namespace fs = std::filesystem;

/// A listener on a socket in a temporary folder that keeps what it was told.
struct Listening {
    Listening() {
        std::string why;
        started = listener.start(path, why);
        EXPECT_TRUE(started) << why;
    }
    std::vector<std::string> links() {
        std::lock_guard<std::mutex> lock(mutex);
        return taken;
    }
    std::vector<std::string> refusals() {
        std::lock_guard<std::mutex> lock(mutex);
        return refused;
    }

    programrun::TempDir dir;
    const std::string path = dir / "game.sock";
    std::mutex mutex;
    std::vector<std::string> taken, refused;
    LinkListener listener{[this](const std::string& link) {
                              std::lock_guard<std::mutex> lock(mutex);
                              taken.push_back(link);
                          },
                          [this](const std::string& reason) {
                              std::lock_guard<std::mutex> lock(mutex);
                              refused.push_back(reason);
                          }};
    bool started = false;
};

TEST(LinkChannel, TakesALinkOfTheSameUserAndRefusesMalformedMessages) {
    Listening game;
    ASSERT_TRUE(game.started);
    struct stat st {};
    ASSERT_EQ(stat(game.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string why;
    EXPECT_EQ(sendLinkToRunningGame(game.path, "pomu-plus://clear/3+4", why), LinkDelivery::Taken) << why;

    // The longest link: 4096 bytes of stage numbers.
    std::string longest = "pomu-plus://clear/";
    while (longest.size() + 6 <= kMaxHandOverLinkBytes) longest += "12345+";
    longest += std::string(kMaxHandOverLinkBytes - longest.size(), '1');
    EXPECT_EQ(sendLinkToRunningGame(game.path, longest, why), LinkDelivery::Taken) << why;

    struct Case {
        std::string message;
        const char* reason;
    };
    const Case bad[] = {
        {longest + "5", "longer than 4096 bytes"},
        {"pomu-plus://clear/" + std::string(100000, '7'), "longer than 4096 bytes"},
        {std::string("pomu-plus://clear/3\0+4", 22), "control characters"},
        {"pomu-plus://clear/3\n+4", "control characters"},
        {"https://example.org/clear/3+4", "not a pomu-plus:// link"},
        {"", "not a pomu-plus:// link"},
        {"pomu-plus://clear/0+abc+-5", "names no stage"},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(sendLinkToRunningGame(game.path, c.message, why), LinkDelivery::NotTaken) << c.reason;
        EXPECT_NE(why.find("refused: "), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    EXPECT_EQ(game.links(), (std::vector<std::string>{"pomu-plus://clear/3+4", longest}));
    ASSERT_EQ(game.refusals().size(), std::size(bad));
    for (size_t i = 0; i < std::size(bad); ++i)
        EXPECT_NE(game.refusals()[i].find(bad[i].reason), std::string::npos) << game.refusals()[i];

    EXPECT_EQ(sendLinkToRunningGame(game.dir / "none.sock", "pomu-plus://clear/3", why), LinkDelivery::Unreachable);
    EXPECT_NE(why.find("cannot reach"), std::string::npos) << why;
}

TEST(LinkChannel, RefusesAPeerOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root to switch the user id";
    Listening game;
    ASSERT_TRUE(game.started);
    // Let the other user reach the socket, so that only the peer check stands in its way.
    ASSERT_EQ(chmod(game.dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(game.path.c_str(), 0666), 0);

    const sockaddr_un address = [&] {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, game.path.c_str());
        return a;
    }();
    const char link[] = "pomu-plus://clear/3+4";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls after fork(): 65534 is the user "nobody".
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(4);
        // The game may refuse and close before it reads: the send may then
        // fail (never with SIGPIPE), and its answer is still there to read.
        (void)!send(fd, link, sizeof link - 1, MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char answer[64] = {};
        ssize_t got = 0, n = 0;
        while ((n = read(fd, answer + got, sizeof answer - 1 - got)) > 0) got += n;
        _exit(std::strncmp(answer, "refused: a peer of another user", 31) == 0 ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: cannot switch user, 4: cannot connect, 6: not refused";
    EXPECT_TRUE(game.links().empty());
    ASSERT_EQ(game.refusals().size(), 1u);
    EXPECT_EQ(game.refusals()[0], "a peer of another user (uid 65534)");
}

/// Every file under `dir` with its bytes.
std::map<std::string, std::string> filesOf(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[entry.path().string()] = entry.is_regular_file() ? programrun::readText(entry.path()) : "<dir>";
    return files;
}

TEST(OneGamePerFolder, ALinkOpenedWhileTheGameRunsIsRecordedByThatGame) {
    RuntimeFolder runtime;
    programrun::TempDir dir;
    const std::string data = dir / "data";
    programrun::BackgroundProgram game(programrun::pomuPlus(), {"--headless", "--data-dir", data}, dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_FALSE(socketOnceListening(runtime, game, deadline).empty()) << programrun::readText(dir / "background.err");

    programrun::RunResult second =
        programrun::run(programrun::pomuPlus(), {"--headless", "--data-dir", data, "pomu-plus://clear/3+4"}, dir);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;

    // The running game records it at its next frame.
    while (programrun::clearedStages(data) != std::vector<int>{3, 4} && game.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(programrun::clearedStages(data), (std::vector<int>{3, 4}));
    EXPECT_TRUE(game.running()) << programrun::readText(dir / "background.err");
}

TEST(OneGamePerFolder, ASecondGameOnALockedFolderLeavesEveryFileAsItWas) {
    RuntimeFolder runtime;
    programrun::TempDir dir;
    const std::string data = dir / "data";
    // Files as a played game leaves them.
    programrun::RunResult first = programrun::run(
        programrun::pomuPlus(), {"--headless", "--frames", "3", "--data-dir", data, "pomu-plus://clear/5"}, dir);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto before = filesOf(data);
    ASSERT_TRUE(before.count(data + "/saveData.db"));

    {
        // The folder held as a running game holds it (by its lock file); no game listens.
        const int held = open((data + "/game.lock").c_str(), O_RDWR);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        programrun::RunResult plain =
            programrun::run(programrun::pomuPlus(), {"--headless", "--frames", "3", "--data-dir", data}, dir);
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_NE(plain.err.find("the game is already running (data folder " + data + ")"), std::string::npos)
            << plain.err;

        programrun::RunResult linked = programrun::run(
            programrun::pomuPlus(), {"--headless", "--frames", "3", "--data-dir", data, "pomu-plus://clear/6"}, dir);
        EXPECT_EQ(linked.status, 1) << linked.err;
        EXPECT_NE(linked.err.find("the link could not be handed to it"), std::string::npos) << linked.err;
        EXPECT_EQ(filesOf(data), before);
        close(held);
    }

    // Free again, the folder is the next game's.
    programrun::RunResult next = programrun::run(
        programrun::pomuPlus(), {"--headless", "--frames", "3", "--data-dir", data, "pomu-plus://clear/6"}, dir);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(programrun::clearedStages(data), (std::vector<int>{5, 6}));
}

}  // namespace

namespace {

/// A peer that connects to `path` and sends one byte every 200 ms, never
/// ending its message, until the listener closes on it or `span` ran out.
struct TricklingPeer {
    TricklingPeer(const std::string& path, std::chrono::milliseconds span)
        : thread([path, span] {
              sockaddr_un address{};
              address.sun_family = AF_UNIX;
              std::strcpy(address.sun_path, path.c_str());
              const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
              if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                  const auto end = std::chrono::steady_clock::now() + span;
                  while (std::chrono::steady_clock::now() < end && send(fd, "p", 1, MSG_NOSIGNAL) == 1)
                      std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
              close(fd);
          }) {}
    ~TricklingPeer() { thread.join(); }
    std::thread thread;
};

/// How many times `text` occurs in `in`.
size_t occurrences(const std::string& in, const std::string& text) {
    size_t count = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(LinkChannel, TricklingPeersDelayNeitherAnotherPeersLinkNorTheEnd) {
    auto game = std::make_unique<Listening>();
    ASSERT_TRUE(game->started);
    std::vector<std::unique_ptr<TricklingPeer>> slow;
    for (int i = 0; i < 4; ++i) slow.push_back(std::make_unique<TricklingPeer>(game->path, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // they are connected and trickling

    std::string why;
    EXPECT_EQ(sendLinkToRunningGame(game->path, "pomu-plus://clear/7+8", why), LinkDelivery::Taken) << why;
    EXPECT_EQ(game->links(), std::vector<std::string>{"pomu-plus://clear/7+8"});

    // The game ends while they still trickle: the listener does not wait for
    // them (each would take 20 s), and their messages are never taken.
    const auto ending = std::chrono::steady_clock::now();
    const std::vector<std::string> taken = game->links();
    game.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::seconds(5));
    EXPECT_EQ(taken, std::vector<std::string>{"pomu-plus://clear/7+8"});
    slow.clear();
}

TEST(OneGamePerFolder, ALinkIsTakenOnceWhileAPeerTricklesBytes) {
    RuntimeFolder runtime;
    programrun::TempDir dir;
    const std::string data = dir / "data";
    // Verbose: the line of a taken link is a debug line.
    programrun::BackgroundProgram game(programrun::pomuPlus(), {"--headless", "--verbose", "--data-dir", data}, dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string socketPath = socketOnceListening(runtime, game, deadline);
    ASSERT_FALSE(socketPath.empty()) << programrun::readText(dir / "background.err");

    {
        TricklingPeer slow(socketPath, std::chrono::seconds(3));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        programrun::RunResult second =
            programrun::run(programrun::pomuPlus(), {"--headless", "--data-dir", data, "pomu-plus://clear/7+8"}, dir);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_NE(second.err.find("it took the link"), std::string::npos) << second.err;
    }
    // Recorded at the game's next frame, and once: the trickling peer has gone meanwhile.
    while (programrun::clearedStages(data) != std::vector<int>{7, 8} && game.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(programrun::clearedStages(data), (std::vector<int>{7, 8}));
    const std::string refusal = "refused a hand-over: a peer that sent no whole message in time";
    while (occurrences(programrun::readText(dir / "background.err"), refusal) == 0 && game.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string log = programrun::readText(dir / "background.err");
    EXPECT_EQ(occurrences(log, "a link from another start of the game: pomu-plus://clear/7+8"), 1u) << log;
    EXPECT_EQ(occurrences(log, refusal), 1u) << log;
}
