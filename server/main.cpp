// pomu-server: the stage service. `pomu-server --help` lists the verbs and
// options; docs/server.md describes the API, running it and the databases.

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "Import.h"
#include "ServerOptions.h"
#include "api/Api.h"
#include "base/Clock.h"
#include "http/HttpServer.h"
#include "ops/RequestLog.h"
#include "proof/ModelReferee.h"
#include "site/SiteFiles.h"
#include "store/Migrations.h"
#include "store/StageWriter.h"

using namespace stageserver;

namespace {

/// As many open connections as the system lets this process have.
void raiseDescriptorLimit() {
    // The soft limit is raised to the hard limit, which needs no special rights. A failure of
    // either call is ignored, and the server then runs with the limit it was started with.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Builds what the API needs, runs the server until it stops, then takes the parts down in order.
// Returns 2 for an option that can't be used, 1 when the server can't be set up and 0 after a
// normal stop. The Api is handed references and plain pointers to the locals above it, so those
// must be declared before it and outlive its last request.
int serve(const ServerOptions& options, ConnectionPool& pool) {
    HttpServerOptions http;
    if (!parseListen(options.listen, http.host, http.port)) {
        std::fprintf(stderr, "pomu-server: --listen is HOST:PORT, not \"%s\"\n", options.listen.c_str());
        return 2;
    }
    http.threads = options.threads;
    std::unique_ptr<SiteFiles> site;
    if (!options.site.empty()) {
        // With an error code given, is_directory doesn't throw: a missing or unreadable path
        // counts as not a folder.
        std::error_code ec;
        if (!std::filesystem::is_directory(options.site, ec)) {
            std::fprintf(stderr, "pomu-server: --site %s is not a folder\n", options.site.c_str());
            return 2;
        }
        try {
            site = std::make_unique<SiteFiles>(options.site);
        } catch (const std::filesystem::filesystem_error& e) {
            std::fprintf(stderr, "pomu-server: --site %s: %s\n", options.site.c_str(), e.what());
            return 2;
        }
    }
    // Done before the HttpServer exists, so the higher limit already holds when it starts taking
    // connections.
    raiseDescriptorLimit();
    Store store(pool);
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1. With 8
    // cores, a proofWorkers of 0 gives 8 workers and a proofWorkers of 3 gives 3.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto queue = std::make_unique<ProofQueue>(modelReferees(), options.proofWorkers ? options.proofWorkers : cores,
                                              options.proofQueue);
    // The pointer lets the queue be destroyed early, at the reset below. The gauges and the Api
    // use this reference, so they may touch the queue only until then.
    ProofQueue& proofs = *queue;
    auto writer = std::make_unique<StageWriter>(store);
    Metrics metrics(Api::routeNames());
    metrics.addGauge({"pomu_proof_queue_waiting", "Proofs waiting for a worker.", "gauge", [&] { return double(proofs.waiting()); }});
    metrics.addGauge({"pomu_proof_queue_playing", "Proofs being played.", "gauge", [&] { return double(proofs.playing()); }});
    metrics.addGauge({"pomu_proof_queue_capacity", "Proofs that may wait.", "gauge", [&] { return double(proofs.capacity()); }});
    metrics.addGauge({"pomu_proofs_played_total", "Proofs played.", "counter", [&] { return double(proofs.played()); }});
    metrics.addGauge({"pomu_proofs_refused_total", "Proofs refused with 503 for a full queue.", "counter",
                      [&] { return double(proofs.refused()); }});
    RateLimiter addressLimits(rateRule(options.addressRate)), tokenLimits(rateRule(options.tokenRate));
    Api api(Services{store, proofs, metrics, tokenLimits, site.get(), writer.get()}, addressLimits, TrustedProxies(options.trustedProxies));
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(http, api);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pomu-server: cannot listen on %s: %s\n", options.listen.c_str(), e.what());
        return 1;
    }
    const std::string host = http.host.find(':') != std::string::npos ? "[" + http.host + "]" : http.host;
    logEvent("listening", "http://" + host + ":" + std::to_string(server->port()) + "/");
    // Blocks while the server runs. The order after it matters: the queue's destructor joins its
    // workers and calls back for the proofs left over, and those callbacks may still need the
    // writer and the server.
    server->run();
    // The proofs still waiting are answered while the loops they reply to still exist.
    queue.reset();
    writer.reset();  // and the uploads they proved are kept and answered
    logEvent("stopped", "pomu-server stopped");
    return 0;
}

// Opens the database, brings its schema up to date and carries out the verb. Returns 2 when the
// database option is malformed, and 1 when the database fails or the verb finds nothing to do its
// work on.
int run(const ServerOptions& options) {
    std::unique_ptr<Database> database;
    try {
        database = openDatabase(options.database);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "pomu-server: %s\n", e.what());
        return 2;
    }
    ConnectionPool pool(std::move(database));
    Store store(pool);
    try {
        // Runs for each verb, so the code below can count on the current schema. The migrate verb
        // itself only reports what happened here.
        const int ran = migrate(pool);
        if (options.verb == "migrate") {
            std::printf("schema at version %d (%d steps run)\n", schemaVersion(pool), ran);
            return 0;
        }
        if (options.verb == "serve") return serve(options, pool);
        if (options.verb == "import") {
            const ImportResult result = importPublished(options.argument, store);
            if (!result.error.empty()) {
                std::fprintf(stderr, "pomu-server import: %s (nothing imported)\n", result.error.c_str());
                return 1;
            }
            std::printf("imported %d stages (%d new additional stages, %d in all)\n", result.stages, result.added,
                        store.additionCount());
            return 0;
        }
        // Each verb not handled above ends here, and whatever isn't "feature" hides a stage. A new
        // verb must therefore get its own branch before this line.
        const bool done = options.verb == "feature" ? store.feature(options.argument) : store.hide(options.argument);
        if (!done) {
            std::fprintf(stderr, "pomu-server %s: no stage %s\n", options.verb.c_str(), options.argument.c_str());
            return 1;
        }
        // appendAddition() is called as an argument of the message, so the printf also does the
        // appending. It must stay even if the message goes.
        if (options.verb == "feature")
            std::printf("featured %s (additional stage %d)\n", options.argument.c_str(), store.appendAddition(options.argument));
        else
            std::printf("hid %s\n", options.argument.c_str());
        return 0;
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "pomu-server: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    // An empty text means the options were understood. Otherwise it is the reason, printed with
    // the usage.
    const std::string why = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    if (!why.empty()) {
        std::fprintf(stderr, "pomu-server: %s\n%s", why.c_str(), kServerUsage);
        return 2;
    }
    // This and --version are answered before a database is opened, so they work without one.
    if (options.verb == "--help") {
        std::fputs(kServerUsage, stdout);
        return 0;
    }
    if (options.verb == "--version") {
        std::printf("pomu-server %s\n", POMU_VERSION);
        return 0;
    }
    if (options.testClock) {
        // The option is scaled by 1000 to the clock's milliseconds, so 60 starts it at 60000. It
        // is set before run(), so that work there sees the test time from its beginning.
        startClockAt(*options.testClock * 1000);
        std::fprintf(stderr, "pomu-server: the test clock starts at %s\n", utcTimestamp(nowMillis()).c_str());
    }
    return run(options);
}
