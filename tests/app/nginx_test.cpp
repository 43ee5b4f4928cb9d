// Additional stages from a real static web server: Debian's nginx serves a
// folder made by `pomu-stages publish` on a loopback port, and pomu-plus plays
// additional stage 2 from it, replayed from a scripted player's game.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "AdditionalStageReplay.h"
#include "support/LoopbackPort.h"

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// Tries one TCP connection to the loopback address and closes the socket whether or not it
// succeeded. Only the connection counts: no request is sent.
bool accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

/// nginx in the foreground as one process (it keeps the user it was started
/// as, root or not), serving `root` on 127.0.0.1; stopped when this goes.
class Nginx {
public:
    // Takes an unused port, writes a configuration under the temporary folder, starts nginx on it
    // and waits until the port answers. It reports no failure itself, so the caller must ask
    // running() before using the server. The paths go into the configuration unquoted, so they
    // must hold no spaces or semicolons.
    Nginx(const programrun::TempDir& dir, const std::string& root) : dir_(dir) {
        port = unusedLoopbackPort();
        std::filesystem::create_directories(dir.path / "nginx");
        const std::string prefix = dir / "nginx";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before nginx reads it. With "daemon off" the spawned process stays the
        // server, so pid_ is the one to signal and wait for. The temp paths and logs stay under
        // the prefix, so no system folder has to be writable.
        std::ofstream(prefix + "/nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            << "pid " << prefix << "/nginx.pid;\nerror_log " << prefix << "/error.log;\n"
            << "events { worker_connections 64; }\nhttp {\n"
            << "  access_log " << prefix << "/access.log;\n"
            << "  client_body_temp_path " << prefix << "/body;\n  proxy_temp_path " << prefix << "/proxy;\n"
            << "  fastcgi_temp_path " << prefix << "/fastcgi;\n  uwsgi_temp_path " << prefix << "/uwsgi;\n"
            << "  scgi_temp_path " << prefix << "/scgi;\n"
            << "  types { application/json json; }\n"
            << "  server { listen 127.0.0.1:" << port << "; root " << root << "; }\n}\n";
        // The -e option names the error log for the time before the configuration is read.
        std::vector<std::string> args = {kNginx, "-p", prefix, "-e", prefix + "/error.log", "-c",
                                         prefix + "/nginx.conf"};
        // These pointers lead into the strings of args, which must stay unchanged until the spawn;
        // the null pointer ends the list.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number rather than setting errno; a pid_ of 0 then means
        // there is no child to wait for or stop.
        if (posix_spawn(&pid_, kNginx, nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ && !accepts(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Waiting after the signal reaps the child and keeps the folder in place until nginx has
    // exited.
    ~Nginx() {
        if (!pid_) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    bool running() const { return pid_ && accepts(port); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::string accessLog() const { return programrun::readText(dir_ / "nginx/access.log"); }
    std::string errorLog() const { return programrun::readText(dir_ / "nginx/error.log"); }

    int port = 0;

private:
    // Held by reference, so the folder must outlive this object; the test declares it first.
    const programrun::TempDir& dir_;
    pid_t pid_ = 0;
};

TEST(NginxServer, AdditionalStageTwoIsPlayedFromAPublishedFolder) {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it)";
    programrun::TempDir dir;
    const std::string stages = std::string(POMU_RESOURCE_DIR) + "/../tools/stages/additional";
    // Their clearing drops are proved elsewhere (the stored best drops): not played again here.
    programrun::RunResult published =
        programrun::run(programrun::pomuStages(), {"publish", stages, dir / "www", "--unclearable"}, dir);
    ASSERT_EQ(published.status, 0) << published.err;

    Nginx nginx(dir, dir / "www");
    ASSERT_TRUE(nginx.running()) << nginx.errorLog();

    // Stage 52 is additional stage 2, hence 2.json in the request checked below.
    const ReplayedStage replayed = replayAdditionalStage(52, nginx.base(), dir);
    ASSERT_EQ(replayed.played.error, "");
    const PlayedGame& played = replayed.played;
    const programrun::RunResult& run = replayed.run;
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json::Value>& trace = replayed.trace;

    const std::vector<Json::Value> requests = programrun::eventsOf(trace, "http");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["url"].asString(), nginx.base() + "plusadditions/2.json");
    bool cleared = false;
    for (const Json::Value& e : programrun::eventsOf(trace, "gameover"))
        cleared = cleared || (e["stage"].asInt() == 52 && e["cleared"].asBool());
    EXPECT_TRUE(cleared);
    // The program's replay must give the same game events as the scripted game it was made from.
    EXPECT_EQ(programrun::gameEvents(trace), programrun::gameEvents(played.trace));
    EXPECT_EQ(programrun::clearedStages(dir / "data"), (std::vector<int>{52}));
    // The server's own log confirms that nginx delivered the file, with status 200.
    EXPECT_NE(nginx.accessLog().find("\"GET /plusadditions/2.json HTTP/1.1\" 200"), std::string::npos)
        << nginx.accessLog();
}

}  // namespace
