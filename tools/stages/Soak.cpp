// soak: thousands of attempts in this one process, checking that nodes die
// with their scenes and that resident memory stops growing.

#include <cstdio>

#include "BundledStages.h"
#include "SoakRun.h"
#include "Verbs.h"

namespace {

// Resident memory may wander a little without a leak, so some growth is accepted.
constexpr long kDefaultToleranceKiB = 512;

constexpr const char* kSoakUsage =
    "usage: pomu-stages soak [--attempts N] [--limit SECONDS] [--rss-tolerance KIB]\n"
    "Plays N attempts (default 10000) one after another in this process, cycling\n"
    "through the built-in and bundled additional stages and the drops of the solve\n"
    "grid. Exits with 1 when an attempt leaves more live nodes than the first one\n"
    "did, or when resident memory grows by more than KIB (default 512) from\n"
    "attempt 100 to the last.\n";

// Returns 2, which keeps a run that couldn't be carried out apart from one that found problems and
// returns 1.
int fail(const std::string& message) {
    std::fprintf(stderr, "pomu-stages soak: %s\n%s", message.c_str(), kSoakUsage);
    return 2;
}

// The built-in stages 1 to 50, then the bundled additional ones.
bool shippedStages(std::vector<SoakStage>& stages, std::string& error) {
    // The number goes through readStage as text, just as a user would type it, so one missing
    // level file fails the whole run before any attempt.
    for (int n = 1; n <= 50; ++n) {
        SoakStage stage;
        stage.name = std::to_string(n);
        if (!readStage(stage.name, stage.source, error)) return false;
        stages.push_back(std::move(stage));
    }
    std::vector<BundledStage> bundled;
    if (!readBundledStages(resourceDir(), bundled, error)) return false;
    for (BundledStage& b : bundled) {
        SoakStage stage;
        // Additional stage 3 is named "53 (additional 3)".
        stage.name = std::to_string(50 + b.n) + " (additional " + std::to_string(b.n) + ")";
        stage.source.kind = StageSource::Kind::Document;
        // Moves the document out, leaving the entry in bundled without its text; the entry isn't
        // used again.
        stage.source.text = std::move(b.document);
        stages.push_back(std::move(stage));
    }
    return true;
}

// A negative amount stands for a reading that isn't available.
std::string kibText(long kib) { return kib < 0 ? "unknown" : std::to_string(kib) + " KiB"; }

}  // namespace

int runSoak(const std::vector<std::string>& args) {
    SoakPlan plan;
    plan.resourceDir = resourceDir();
    long tolerance = kDefaultToleranceKiB;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Unknown names are refused before a value is looked for, which also lets the last branch
        // below assume --rss-tolerance.
        if (arg != "--attempts" && arg != "--limit" && arg != "--rss-tolerance") return fail("unknown argument " + arg);
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        const std::string& value = args[++i];
        std::optional<double> v = parseNumber(value);
        if (!v) return fail(arg + " needs a number, not \"" + value + "\"");
        if (arg == "--attempts") {
            // The range is tested first so that the cast to int can't overflow; the comparison
            // after it then refuses fractions such as 2.5.
            if (*v < 1 || *v > 1e7 || *v != int(*v)) return fail("--attempts is a whole number from 1 to 10000000");
            plan.attempts = int(*v);
        } else if (arg == "--limit") {
            if (*v <= 0 || *v > 3600) return fail("--limit is a number of seconds above 0 (at most an hour)");
            plan.grid.limit = *v;
        } else {
            // The bound of 1e9 fits even a 32-bit long, so this cast is in range as well.
            if (*v < 0 || *v > 1e9 || *v != long(*v)) return fail("--rss-tolerance is a whole number of KiB, at least 0");
            tolerance = long(*v);
        }
    }
    std::string error;
    // Loaded only after the arguments have been accepted, so a mistyped option is reported without
    // reading the stages.
    if (!shippedStages(plan.stages, error)) return fail(error);

    // Reports only the attempts whose number is a multiple of kSoakMemoryEvery. It writes to
    // stderr, so stdout holds just the final summary.
    SoakReport report = playSoak(plan, [](const SoakAttempt& a) {
        if (a.number % kSoakMemoryEvery) return;
        std::fprintf(stderr, "attempt %d: %s resident, %lld live nodes\n", a.number, kibText(a.residentKiB).c_str(),
                     a.liveNodes);
    });
    if (!report.error.empty()) return fail(report.error);

    // The figures are printed before they are judged, so a failing run shows them too.
    std::printf("soak: %d attempts on %zu stages in %.1f s: %d cleared, %d lost (%d top, %d countdown, %d missed), "
                "%d undecided\n",
                report.attempts, plan.stages.size(), report.seconds, report.cleared, report.lost(), report.lostTop,
                report.lostCountdown, report.lostMissed, report.undecided);
    std::printf("live nodes between attempts: %lld after the first, at most %lld, %lld after the last\n",
                report.baselineNodes, report.mostNodes, report.lastNodes);
    // A negative value means there is no reading from attempt 100, and a difference would be
    // meaningless. Otherwise the growth is shown with its sign: 40000 KiB then 40300 KiB prints
    // +300.
    if (report.residentAt100 >= 0)
        std::printf("resident memory: %s at attempt 100, %s at attempt %d (%+ld KiB; tolerance %ld KiB)\n",
                    kibText(report.residentAt100).c_str(), kibText(report.residentAtEnd).c_str(), report.attempts,
                    report.residentAtEnd - report.residentAt100, tolerance);
    else
        std::printf("resident memory: %s at attempt %d (fewer than 100 attempts: no comparison)\n",
                    kibText(report.residentAtEnd).c_str(), report.attempts);
    // Judges the whole report against the plan and the tolerance; each problem gets its own line,
    // and a single one is enough for exit code 1.
    std::vector<std::string> problems = soakProblems(plan, report, tolerance);
    for (const std::string& p : problems) std::fprintf(stderr, "pomu-stages soak: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}
