// pomu-server under wrk on loopback (Debian's wrk, bounded runs of a few
// seconds), each figure beside its floor:
// - StageFetch: GET /v1/stages/{id} over 100 000 stages against nginx serving
//   the same replies as static files, both on the same two cores, in rounds
//   taking turns; the ratio of request rates (floor 0.5), of the CPU time a
//   request, and the server's p99 at 256 connections (at most 10 ms). Both
//   write a log line for every request.
// - StagePage: a page of GET /v1/stages (the first and pages after random
//   cursors) with 1 000 000 stages against 1 000 (ratio at least 1/1.3).
// - Uploads: uploads with their proofs on every core against the cores times
//   one proof alone (ratio at least 0.8): one upload at a time through the
//   server, and the referee alone on one of the server's cores.
// - MixedLoadMemory: the server's resident memory over a mixed load (reads
//   of every kind beside plays with their drops) of POMU_SERVER_SOAK_SECONDS
//   (default 60; 600 for the full ten minutes).
// wrk runs on cores of its own, away from the server's.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "ChildRun.h"
#include "support/LoopbackPort.h"
#include "base/Secrets.h"
#include "stagedoc/StageDocument.h"
#include "proof/ModelReferee.h"
#include "store/Migrations.h"
#include "store/SqliteDatabase.h"

namespace {

namespace fs = std::filesystem;
using stageserver::ConnectionPool;
using stageserver::Connection;

constexpr const char* kServerCores = "0,1";
constexpr const char* kWrkCores = "2-5";
constexpr int kSeconds = 5;

struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/pomu-server-bench-XXXXXX";
        path = mkdtemp(pattern);
        // nginx's workers may run as another user: they must read the files.
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

bool accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

/// A program started in the background, output to `log`, stopped with SIGTERM.
class Background {
public:
    Background(std::vector<std::string> args, const fs::path& log) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Background() {
        if (!pid) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    /// Resident memory in KiB (VmRSS), 0 when it cannot be read.
    long residentKb() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
    }
    pid_t pid = 0;
};

bool waitForPort(int port) {
    for (int i = 0; i < 2000 && !accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return accepts(port);
}

std::string serverProgram() { return (bench::buildTree() / "server" / "pomu-server").string(); }

/// pomu-server on `database`, pinned to the server's cores.
std::unique_ptr<Background> startServer(const std::string& database, int port, const fs::path& dir, unsigned workers = 2) {
    auto server = std::make_unique<Background>(
        std::vector<std::string>{"/usr/bin/taskset", "-c", kServerCores, serverProgram(), "serve", "--database", database,
                                 "--listen", "127.0.0.1:" + std::to_string(port), "--threads", "2", "--proof-workers",
                                 std::to_string(workers), "--proof-queue", "100000", "--address-rate", "0", "--token-rate", "0"},
        dir / "server.log");
    if (!waitForPort(port)) return nullptr;
    return server;
}

/// A distinct, sound document for every index below 9 × 9 × 21 × 11 × 81.
std::string documentOf(size_t i) {
    std::vector<BallDescription> balls;
    BallDescription a;
    a.px = int(i % 9) + 1;
    a.py = int(i / 9 % 9);
    a.mx = int(i / 81 % 21) - 10;
    a.my = int(i / 1701 % 11);
    balls.push_back(a);
    if (size_t cell = i / 18711; cell > 0) {
        BallDescription b;
        b.px = int((cell - 1) % 9) + 1;
        b.py = int((cell - 1) / 9 % 9);
        if (b.px != a.px || b.py != a.py) balls.push_back(b);
    }
    return canonicalStageDocument(balls);
}

/// A database of `count` stages (no proofs, one made every second); their ids.
std::vector<std::string> fillStages(const std::string& path, size_t count) {
    ConnectionPool pool(std::make_unique<stageserver::SqliteDatabase>(path));
    stageserver::migrate(pool);
    std::vector<std::string> ids;
    ids.reserve(count);
    // 40 random bits collide about once in a million ids: draw again then, as the server does.
    std::unordered_set<std::string> taken;
    pool.transaction([&](Connection& c) {
        for (size_t i = 0; i < count; ++i) {
            std::string document = documentOf(i);
            // Two-ball documents may repeat; the index keeps every hash apart.
            const std::string hash = stageserver::sha256Hex(document + "#" + std::to_string(i));
            std::string id = stageserver::randomStageId();
            while (!taken.insert(id).second) id = stageserver::randomStageId();
            ids.push_back(id);
            c.execute("INSERT INTO stages (id, document, document_hash, created, plays) VALUES ($1, $2, $3, $4, $5)",
                      {ids.back(), document, hash, int64_t(1700000000000 + int64_t(i) * 1000), int64_t(i % 97)});
        }
    });
    return ids;
}

/// Rounds of each comparison, taking turns.
constexpr int kRounds = 3;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// The machine's load average over the last minute (the machine is shared).
double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

/// CPU seconds (user and system) that `pid` and its children have used so far.
double cpuSeconds(pid_t pid) {
    // /proc/PID/stat: after the name in brackets, field 4 is the parent and 14, 15 the times.
    auto read = [](const fs::path& stat, pid_t& parent) {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return 0.0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 4) parent = pid_t(std::atol(field.c_str()));
            if (i >= 14) ticks += std::atof(field.c_str());
        }
        return ticks / double(sysconf(_SC_CLK_TCK));
    };
    pid_t parent = 0;
    double total = read("/proc/" + std::to_string(pid) + "/stat", parent);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const double own = read(entry.path() / "stat", parent);
        if (parent == pid) total += own;
    }
    return total;
}

struct WrkResult {
    double rps = 0, p99ms = 0;
    long requests = 0;
    double cpuMicrosPerRequest = 0, cpuSeconds = 0;  ///< when the server was timed
    bool ok = false;
};

double toMs(const std::string& number, const std::string& unit) {
    const double v = std::stod(number);
    return unit == "us" ? v / 1000 : unit == "s" ? v * 1000 : v;
}

/// wrk for kSeconds at `connections` with the Lua `script` (request chooser).
/// With `server`, also the CPU time that server (and its children) used for the run.
WrkResult runWrk(const fs::path& dir, int port, int connections, const std::string& script, int seconds = kSeconds,
                 pid_t server = 0) {
    const fs::path lua = dir / "wrk.lua", out = dir / "wrk.out";
    std::ofstream(lua) << script;
    const int threads = std::min(4, connections);
    const double cpuBefore = server ? cpuSeconds(server) : 0;
    Background wrk({"/usr/bin/taskset", "-c", kWrkCores, "/usr/bin/wrk", "-t" + std::to_string(threads),
                    "-c" + std::to_string(connections),
                    "-d" + std::to_string(seconds) + "s", "--latency", "-s", lua.string(),
                    "http://127.0.0.1:" + std::to_string(port) + "/"},
                   out);
    waitpid(wrk.pid, nullptr, 0);
    wrk.pid = 0;
    const double cpu = server ? cpuSeconds(server) - cpuBefore : 0;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    WrkResult result;
    std::smatch m;
    if (std::regex_search(s, m, std::regex("Requests/sec:\\s+([0-9.]+)"))) result.rps = std::stod(m[1]);
    if (std::regex_search(s, m, std::regex("99%\\s+([0-9.]+)(us|ms|s)"))) result.p99ms = toMs(m[1], m[2]);
    if (std::regex_search(s, m, std::regex("([0-9]+) requests in"))) result.requests = std::stol(m[1]);
    result.cpuSeconds = cpu;
    if (cpu > 0) result.cpuMicrosPerRequest = cpu * 1e6 / double(std::max(1L, result.requests));
    result.ok = result.rps > 0 && s.find("Non-2xx") == std::string::npos;
    if (!result.ok) std::fprintf(stderr, "%s\n", s.c_str());
    return result;
}

/// A Lua request chooser over `paths`, each request one at random.
std::string randomPaths(const std::vector<std::string>& paths) {
    std::string lua = "local paths = {\n";
    for (const std::string& p : paths) lua += "  \"" + p + "\",\n";
    lua += "}\nmath.randomseed(7)\nrequest = function()\n  return wrk.format(\"GET\", paths[math.random(#paths)])\nend\n";
    return lua;
}

/// The whole reply of the server on `port` to `request` ("" when it cannot be reached).
std::string loopbackReply(int port, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        (void)!write(fd, request.data(), request.size());
        char buffer[65536];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, size_t(n));
    }
    close(fd);
    return reply;
}

/// The body of the reply to a GET of `path` ("" without one).
std::string httpGet(int port, const std::string& path) {
    const std::string reply = loopbackReply(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? "" : reply.substr(body + 4);
}

void StageFetch(benchmark::State& state) {
    TempDir dir;
    const std::vector<std::string> ids = fillStages((dir.path / "stages.db").string(), 100000);
    const int port = unusedLoopbackPort();
    auto server = startServer("sqlite:" + (dir.path / "stages.db").string(), port, dir.path);
    if (!server) return state.SkipWithError("pomu-server did not start");
    // The same replies as static files for nginx, for a sample of the ids.
    std::vector<std::string> paths;
    fs::create_directories(dir.path / "www" / "v1" / "stages");
    for (size_t i = 0; i < ids.size(); i += 50) {
        paths.push_back("/v1/stages/" + ids[i]);
        std::ofstream(dir.path / "www" / "v1" / "stages" / ids[i]) << httpGet(port, paths.back());
    }
    const int nginxPort = unusedLoopbackPort();
    const fs::path prefix = dir.path / "nginx";
    fs::create_directories(prefix);
    std::ofstream(prefix / "nginx.conf")
        << "daemon off;\nworker_processes 2;\npid " << (prefix / "pid").string() << ";\nerror_log "
        << (prefix / "error.log").string() << ";\nevents { worker_connections 4096; }\nhttp {\n"
        // Each request logged, as the server logs each one.
        << "  access_log " << (prefix / "access.log").string() << ";\n"
        << "  client_body_temp_path " << prefix.string() << ";\n  proxy_temp_path " << prefix.string() << ";\n"
        << "  fastcgi_temp_path " << prefix.string() << ";\n  uwsgi_temp_path " << prefix.string() << ";\n"
        << "  scgi_temp_path " << prefix.string() << ";\n  default_type application/json;\n"
        << "  server { listen 127.0.0.1:" << nginxPort << "; root " << (dir.path / "www").string() << "; }\n}\n";
    Background nginx({"/usr/bin/taskset", "-c", kServerCores, "/usr/sbin/nginx", "-p", prefix.string(), "-e",
                      (prefix / "error.log").string(), "-c", (prefix / "nginx.conf").string()},
                     prefix / "out.log");
    if (!waitForPort(nginxPort)) return state.SkipWithError("nginx did not start");
    const std::string script = randomPaths(paths);
    for (auto _ : state) {
        // Rounds taking turns, so a change in the machine's other load meets both
        // servers alike; the medians are the figures, the rounds' ratios their spread.
        std::vector<double> rps, p99, nginxRps, nginxP99, ratios, cpu, nginxCpu;
        for (int round = 0; round < kRounds; ++round) {
            const WrkResult ours = runWrk(dir.path, port, 256, script, kSeconds, server->pid);
            const WrkResult floor = runWrk(dir.path, nginxPort, 256, script, kSeconds, nginx.pid);
            if (!ours.ok || !floor.ok) return state.SkipWithError("wrk failed");
            cpu.push_back(ours.cpuMicrosPerRequest);
            nginxCpu.push_back(floor.cpuMicrosPerRequest);
            rps.push_back(ours.rps);
            p99.push_back(ours.p99ms);
            nginxRps.push_back(floor.rps);
            nginxP99.push_back(floor.p99ms);
            ratios.push_back(ours.rps / floor.rps);
        }
        state.counters["rps"] = median(rps);
        state.counters["p99_ms"] = median(p99);
        state.counters["nginx_rps"] = median(nginxRps);
        state.counters["nginx_p99_ms"] = median(nginxP99);
        state.counters["ratio"] = median(rps) / median(nginxRps);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        // CPU time a request, which the machine's other load moves far less than the rates.
        state.counters["cpu_us"] = median(cpu);
        state.counters["nginx_cpu_us"] = median(nginxCpu);
        state.counters["cpu_ratio"] = median(nginxCpu) / median(cpu);
        state.counters["load_avg"] = loadAverage();
    }
}

/// Request rate of pages over `count` stages: the first and after random cursors.
WrkResult pageRate(size_t count, const fs::path& dir) {
    const std::string db = (dir / ("pages-" + std::to_string(count) + ".db")).string();
    fillStages(db, count);
    const int port = unusedLoopbackPort();
    auto server = startServer("sqlite:" + db, port, dir);
    if (!server) return {};
    std::vector<std::string> paths{"/v1/stages?limit=20", "/v1/stages?order=popular&limit=20"};
    std::mt19937 random(11);
    for (int i = 0; i < 200; ++i) {
        const int64_t created = 1700000000000 + int64_t(random() % count) * 1000;
        paths.push_back("/v1/stages?limit=20&after=n" + std::to_string(created) + ".ZZZZZZZZ");
        paths.push_back("/v1/stages?order=popular&limit=20&after=p" + std::to_string(random() % 97) + ".ZZZZZZZZ");
    }
    return runWrk(dir, port, 64, randomPaths(paths));
}

void StagePage(benchmark::State& state) {
    TempDir dir;
    for (auto _ : state) {
        const WrkResult small = pageRate(1000, dir.path);
        const WrkResult large = pageRate(1000000, dir.path);
        if (!small.ok || !large.ok) return state.SkipWithError("wrk failed");
        state.counters["rps_1k"] = small.rps;
        state.counters["rps_1m"] = large.rps;
        state.counters["p99_ms_1m"] = large.p99ms;
        state.counters["ratio"] = large.rps / small.rps;
    }
}

/// A new player's token from the server on `port` ("" when it gave none).
std::string newPlayerToken(int port) {
    const std::string reply =
        loopbackReply(port, "POST /v1/players HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    const size_t at = reply.find("\"token\":\"");
    return at == std::string::npos ? "" : reply.substr(at + 9, 43);
}

/// Each wrk thread's uploads take indices from its own range of this many, so
/// no two uploads send the same document (which would be answered without a proof).
constexpr size_t kUploadRange = 300000;

/// The two balls of upload `i` (from kUploadRange on, below 82 × 18711): a
/// distinct pair for every index, the first placed as in documentOf.
std::vector<BallDescription> uploadBalls(size_t i) {
    BallDescription a, b;
    a.px = int(i % 9) + 1;
    a.py = int(i / 9 % 9);
    a.mx = int(i / 81 % 21) - 10;
    a.my = int(i / 1701 % 11);
    const size_t cell = (i / 18711 - 1) % 81;
    b.px = int(cell % 9) + 1;
    b.py = int(cell / 9);
    b.mx = 0;
    b.my = 0;
    if (b.px == a.px && b.py == a.py) b.py = (b.py + 1) % 9;
    return {a, b};
}

/// Uploads a second, each a new document with a drop, on `workers` proof workers.
WrkResult uploadRate(unsigned workers, int connections, const fs::path& dir) {
    const std::string db = (dir / ("uploads-" + std::to_string(workers) + ".db")).string();
    const int port = unusedLoopbackPort();
    auto server = startServer("sqlite:" + db, port, dir, workers);
    if (!server) return {};
    const std::string token = newPlayerToken(port);
    if (token.empty()) return {};
    // Each request a document of its own (a counter per wrk thread), so every upload plays its proof.
    const std::string script =
        "local counter = 0\nlocal thread_base = 0\n"
        "setup = function(thread) thread_base = thread_base + 1; thread:set(\"base\", thread_base * " +
        std::to_string(kUploadRange) + ") end\n"
        "request = function()\n"
        "  counter = counter + 1\n"
        "  local i = base + counter\n"
        // As uploadBalls(i) makes them.
        "  local px, py, mx, my = i % 9 + 1, math.floor(i / 9) % 9, math.floor(i / 81) % 21 - 10, math.floor(i / 1701) % 11\n"
        "  local cell = (math.floor(i / 18711) - 1) % 81\n"
        "  local bx, by = cell % 9 + 1, math.floor(cell / 9)\n"
        "  if bx == px and by == py then by = (by + 1) % 9 end\n"
        "  local doc = string.format('{\\\\\"balls\\\\\":[{\\\\\"mx\\\\\":\\\\\"%d\\\\\",\\\\\"my\\\\\":\\\\\"%d\\\\\","
        "\\\\\"px\\\\\":\\\\\"%d\\\\\",\\\\\"py\\\\\":\\\\\"%d\\\\\"},{\\\\\"mx\\\\\":\\\\\"0\\\\\",\\\\\"my\\\\\":\\\\\"0\\\\\","
        "\\\\\"px\\\\\":\\\\\"%d\\\\\",\\\\\"py\\\\\":\\\\\"%d\\\\\"}]}', mx, my, px, py, bx, by)\n"
        "  local body = string.format('{\"document\":\"%s\",\"proof\":{\"size\":2,\"x\":%d,\"at\":0.1}}', doc, px * 64)\n"
        "  return wrk.format(\"POST\", \"/v1/stages\", {[\"Authorization\"] = \"Bearer " +
        token + "\", [\"Content-Type\"] = \"application/json\"}, body)\nend\n";
    WrkResult result = runWrk(dir, port, connections, script, kSeconds, server->pid);
    // A proof that does not clear (422) costs its play all the same; a document
    // kept already (200) would cost none: hardly any may (wrk sends its first request twice).
    std::smatch kept;
    const std::string metrics = httpGet(port, "/metrics");
    const long repeated = std::regex_search(metrics, kept, std::regex("route=\"POST /v1/stages\",status=\"200\"\\} ([0-9]+)"))
                              ? std::stol(kept[1])
                              : 0;
    result.ok = result.rps > 0 && repeated * 100 <= result.requests;
    if (!result.ok) std::fprintf(stderr, "%ld uploads sent a document kept already\n", repeated);
    return result;
}

/// Proofs a second that one referee plays alone, here in this process on the
/// server's first core: the uploads' documents and drops without HTTP or a
/// database around them.
double refereeRate() {
    double rate = 0;
    std::thread alone([&rate] {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        CPU_SET(0, &cores);  // the first of kServerCores
        pthread_setaffinity_np(pthread_self(), sizeof cores, &cores);
        const std::unique_ptr<stageserver::ProofReferee> referee = stageserver::modelReferees()();
        const auto start = std::chrono::steady_clock::now();
        int played = 0;
        for (; std::chrono::steady_clock::now() - start < std::chrono::seconds(2); ++played) {
            const size_t i = kUploadRange + 1 + size_t(played);
            benchmark::DoNotOptimize(referee->play(canonicalStageDocument(uploadBalls(i)), {2, double((i % 9 + 1) * 64), 0.1}));
        }
        rate = played / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    alone.join();
    return rate;
}

void Uploads(benchmark::State& state) {
    TempDir dir;
    for (auto _ : state) {
        const WrkResult one = uploadRate(1, 1, dir.path);
        const WrkResult all = uploadRate(2, 32, dir.path);
        if (!one.ok || !all.ok) return state.SkipWithError("wrk failed");
        state.counters["one_proof_rps"] = one.rps;
        state.counters["two_cores_rps"] = all.rps;
        state.counters["ratio"] = all.rps / (2 * one.rps);
        const double alone = refereeRate();
        state.counters["referee_alone_rps"] = alone;
        state.counters["ratio_to_referee"] = all.rps / (2 * alone);
        // The share of the server's CPU time that went to the proofs themselves:
        // the ratio the uploads reach when the two cores are the server's alone.
        state.counters["proof_share_of_cpu"] = (1e6 / alone) / all.cpuMicrosPerRequest;
        // How many of the two cores the server kept busy.
        state.counters["two_cores_busy"] = all.cpuSeconds / kSeconds;
    }
}

void MixedLoadMemory(benchmark::State& state) {
    const char* env = std::getenv("POMU_SERVER_SOAK_SECONDS");
    const int seconds = env ? std::max(20, std::atoi(env)) : 60;
    TempDir dir;
    const std::string db = (dir.path / "mixed.db").string();
    const std::vector<std::string> ids = fillStages(db, 10000);
    const int port = unusedLoopbackPort();
    auto server = startServer("sqlite:" + db, port, dir.path);
    if (!server) return state.SkipWithError("pomu-server did not start");
    std::vector<std::string> paths{"/plus/count.json", "/v1/stages?limit=20", "/v1/stages?order=popular&limit=50",
                                   "/healthz", "/metrics", "/nothing"};
    for (size_t i = 0; i < ids.size(); i += 100) {
        paths.push_back("/v1/stages/" + ids[i]);
        paths.push_back("/v1/stages/" + ids[i] + "/document");
    }
    // Beside the reads, plays with their drops (each one a proof and a write) on a few connections.
    const std::string token = newPlayerToken(port);
    if (token.empty()) return state.SkipWithError("no player token");
    std::string plays = "local ids = {\n";
    for (size_t i = 0; i < ids.size(); i += 10) plays += "  \"" + ids[i] + "\",\n";
    plays += "}\nrequest = function()\n  return wrk.format(\"POST\", \"/v1/stages/\" .. ids[math.random(#ids)] .. \"/plays\", "
             "{[\"Authorization\"] = \"Bearer " + token + "\"}, '{\"drop\":{\"size\":2,\"x\":320,\"at\":0.1}}')\nend\n";
    const fs::path playsDir = dir.path / "plays";
    fs::create_directories(playsDir);
    for (auto _ : state) {
        std::thread load([&] { runWrk(dir.path, port, 64, randomPaths(paths), seconds); });
        std::thread writes([&] { runWrk(playsDir, port, 4, plays, seconds); });
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const long early = server->residentKb();
        long peak = early, minute = early;
        for (int t = 10; t < seconds - 1; ++t) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            peak = std::max(peak, server->residentKb());
            if (t + 1 == 60) minute = server->residentKb();
        }
        load.join();
        writes.join();
        const long late = server->residentKb();
        state.counters["rss_kb_at_10s"] = double(early);
        state.counters["rss_kb_end"] = double(late);
        state.counters["rss_kb_peak"] = double(peak);
        state.counters["growth_kb"] = double(late - early);
        // After a minute the database's page caches have warmed: what grows after that is what matters.
        if (seconds > 60) {
            state.counters["rss_kb_at_60s"] = double(minute);
            state.counters["growth_kb_after_60s"] = double(late - minute);
        }
        state.counters["seconds"] = seconds;
    }
}

}  // namespace

BENCHMARK(StageFetch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(StagePage)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Uploads)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(MixedLoadMemory)->Iterations(1)->Unit(benchmark::kSecond);
