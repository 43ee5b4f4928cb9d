/*
 * Builds the server's options from three layers, where later ones win: the defaults of the struct,
 * the configuration files, then the command line. Both sources pass their names and values through
 * one function, so they share the same checks and messages. Errors travel as text, with an empty
 * string meaning success, and the first one ends the reading. Options applied before an error stay
 * in the result, so a caller should use it only after an empty return.
 */
#include "ServerOptions.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/Secrets.h"

namespace stageserver {

// The defaults named in this text are typed by hand; a changed initialiser in ServerOptions has to
// be changed here as well.
const char* const kServerUsage =
    "usage: pomu-server VERB [OPTION]...\n"
    "  serve              answer HTTP requests (the schema is brought up to date first)\n"
    "  migrate            bring the database's schema up to date, then stop\n"
    "  import DIR         make the stages of a `pomu-stages publish` folder the additional stages\n"
    "  feature ID         feature a stage: the daily challenge's pool and a new additional stage\n"
    "  hide ID            take a stage out of every listing, page and additional stage\n"
    "options:\n"
    "  --database URL       sqlite:PATH (default sqlite:pomu-server.db) or postgresql://USER@HOST:PORT/DB\n"
    "  --listen HOST:PORT   where to answer (default 127.0.0.1:8090; port 0 takes a free one)\n"
    "  --site DIR           also serve the web page's folder (build/web) on the same origin\n"
    "  --threads N          HTTP threads (default one per core)\n"
    "  --proof-workers N    threads playing proofs (default one per core)\n"
    "  --proof-queue N      proofs that may wait before uploads get 503 (default 64)\n"
    "  --address-rate N     requests a minute per client address, 0 for no limit (default 600)\n"
    "  --token-rate N       requests a minute per player token, 0 for no limit (default 120)\n"
    "  --trusted-proxy A    a proxy (address or block, repeatable) whose X-Forwarded-For is believed\n"
    "  --test-clock EPOCH   for tests only: the clock starts at EPOCH (seconds since 1970, UTC)\n"
    "  --config FILE        read options from FILE first (\"option value\" a line)\n"
    "  --help, --version\n";

namespace {

// Nine digits are at most 999999999, which fits even a 32-bit unsigned long, so stoul cannot throw
// for overflow. The digits-only test refuses signs, spaces and fractions. A number over the bound
// is still written: "1025" with a bound of 1024 returns false and leaves 1025 in the output, so
// callers read it only after true.
bool wholeNumber(const std::string& text, unsigned long most, unsigned long& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoul(text);
    return out <= most;
}

// Fractions and exponents count as numbers here: "0.5" and "1e3" are accepted, while "10x" fails
// because strtod stops before its end. The empty text needs its own test, since strtod stops at
// the terminator there just as it does after a full number. The output is written only on success.
bool rate(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e9) return false;
    out = v;
    return true;
}

/// Applies option `name` (without dashes) with `value`; "" or what is wrong.
std::string apply(const std::string& name, const std::string& value, ServerOptions& out) {
    unsigned long n = 0;
    // The listen address, database and site are stored as given; their form is not checked here.
    if (name == "listen") {
        out.listen = value;
    } else if (name == "database") {
        out.database = value;
    } else if (name == "site") {
        out.site = value;
    } else if (name == "threads" || name == "proof-workers") {
        // A written 0 is refused, although 0 in the struct stands for one per core; that default
        // is had by leaving the option out.
        if (!wholeNumber(value, 1024, n) || n == 0) return "--" + name + " is a number of threads from 1 to 1024";
        (name == "threads" ? out.threads : out.proofWorkers) = unsigned(n);
    } else if (name == "proof-queue") {
        if (!wholeNumber(value, 100000, n) || n == 0) return "--proof-queue is a number from 1 to 100000";
        out.proofQueue = n;
    } else if (name == "address-rate" || name == "token-rate") {
        // The conditional picks the field that is written, and a refused value leaves that field
        // as it was.
        if (!rate(value, name == "address-rate" ? out.addressRate : out.tokenRate))
            return "--" + name + " is a number of requests a minute (0 for no limit)";
    } else if (name == "trusted-proxy") {
        std::optional<AddressBlock> block = AddressBlock::parse(value);
        if (!block) return "--trusted-proxy is an address or a block such as 10.0.0.0/8, not \"" + value + "\"";
        // Proxies add up: those on the command line join those of a configuration file, where the
        // other options replace the earlier value.
        out.trustedProxies.push_back(*block);
    } else if (name == "test-clock") {
        // Ten digits at most: up to the year 2286.
        if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos)
            return "--test-clock is a whole number of seconds since 1970";
        // Ten digits can pass the range of 32 bits, so this is read as a long long.
        out.testClock = std::stoll(value);
    } else {
        return "no option --" + name;
    }
    return "";
}

// Lines are applied in order, so a repeated option keeps its last value, except for proxies, which
// gather. The line number counts blank and comment lines too, so that messages point at the right
// place in an editor.
std::string readConfig(const std::string& path, ServerOptions& out) {
    std::ifstream in(path);
    if (!in) return "cannot read the configuration " + path;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The cut is made at the first "#" anywhere in the line, so a value cannot contain that
        // character.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string name, value, extra;
        if (!(words >> name)) continue;
        // Words are split at white space and quotes have no meaning, so a path with a space in it
        // is refused as an extra word.
        if (!(words >> value) || (words >> extra))
            return path + ":" + std::to_string(number) + ": a line is an option and one value";
        // Refusing this keeps the reading one level deep, with no cycle of files that name each
        // other.
        if (name == "config") return path + ":" + std::to_string(number) + ": a configuration does not read another";
        // A configuration is a deployment's: a moved clock would close its players' days.
        if (name == "test-clock")
            return path + ":" + std::to_string(number) + ": --test-clock is for tests, given on the command line only";
        if (std::string why = apply(name, value, out); !why.empty()) return path + ":" + std::to_string(number) + ": " + why;
    }
    return "";
}

}  // namespace

// For example, 600 a minute gives bursts of 60 and 120 gives 12, while 30 gives 5 because its
// tenth, 3, is under the floor.
RateRule rateRule(double perMinute) { return RateRule{perMinute, std::max(5.0, perMinute / 10)}; }

// Runs in a fixed order: help or version, configuration files, the remaining options, then the
// verb and its argument. An unknown verb is therefore reported only after the options have been
// read without error.
std::string parseServerOptions(const std::vector<std::string>& args, ServerOptions& out) {
    if (args.empty()) return "give a verb: serve, migrate, import, feature or hide";
    for (const std::string& a : args)
        if (a == "--help" || a == "--version") {
            // Found at any position, this ends the parse at once, before a configuration file is
            // opened or the verb is looked at.
            out.verb = a;
            return "";
        }
    out.verb = args[0];
    // The configuration first, wherever --config stands, so the command line wins.
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--config") {
            // Several files are read in the order given, so a later one overrides an earlier one.
            // A --config in last place has no value and is left to the loop below, which reports
            // it.
            if (std::string why = readConfig(args[i + 1], out); !why.empty()) return why;
        }
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Two dashes make an option; a word with a single dash counts as positional.
        if (a.rfind("--", 0) != 0) {
            positional.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& value = args[++i];
        // Already read above; reading it again here would let the file override command line
        // options that stand before it.
        if (a == "--config") continue;
        if (std::string why = apply(a.substr(2), value, out); !why.empty()) return why;
    }
    const bool takesArgument = out.verb == "import" || out.verb == "feature" || out.verb == "hide";
    if (out.verb != "serve" && out.verb != "migrate" && !takesArgument) return "no verb \"" + out.verb + "\"";
    if (takesArgument != (positional.size() == 1))
        return takesArgument ? out.verb + " takes one " + (out.verb == "import" ? "folder" : "stage id")
                             : out.verb + " takes no arguments";
    if (takesArgument) out.argument = positional[0];
    if (out.verb == "feature" || out.verb == "hide") {
        std::optional<std::string> id = normalStageId(out.argument);
        if (!id) return "a stage id is 8 characters of 0-9 and A-Z, not \"" + out.argument + "\"";
        // The id is kept in the form normalStageId returned rather than as typed; an import folder
        // stays as typed.
        out.argument = *id;
    }
    return "";
}

}  // namespace stageserver
