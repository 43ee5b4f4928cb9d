#pragma once
// The command line of pomu-server: a verb and its options, which may also
// come from a configuration file (--config FILE: one "option value" a line,
// the option without its dashes, "#" starting a comment) read before the
// command line, so the command line wins.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "safety/ClientAddress.h"
#include "safety/RateLimiter.h"

namespace stageserver {

struct ServerOptions {
    std::string verb;                 ///< serve, migrate, import, feature, hide
    std::string argument;             ///< import's folder, feature's and hide's stage id
    std::string listen = "127.0.0.1:8090";
    std::string database = "sqlite:pomu-server.db";
    std::string site;                 ///< the page's folder; "" serves none
    unsigned threads = 0;             ///< HTTP threads; 0: one per core
    unsigned proofWorkers = 0;        ///< 0: one per core
    size_t proofQueue = 64;
    double addressRate = 600;         ///< requests a minute per client address (0: no limit)
    double tokenRate = 120;           ///< requests a minute per player token (0: no limit)
    std::vector<AddressBlock> trustedProxies;
    /// For tests only: the clock starts at these seconds since 1970 (UTC).
    std::optional<int64_t> testClock;
};

/// The usage text of --help.
extern const char* const kServerUsage;

/// Reads `args` (without the program name) into `out`; "" when sound, else
/// what is wrong. "--help" and "--version" come back as the verb.
std::string parseServerOptions(const std::vector<std::string>& args, ServerOptions& out);

/// A rule of `perMinute` requests a minute with bursts of a tenth of that (at least 5).
RateRule rateRule(double perMinute);

}  // namespace stageserver
