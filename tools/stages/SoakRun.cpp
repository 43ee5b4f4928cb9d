#include "SoakRun.h"

#include <malloc.h>

#include <chrono>
#include <fstream>

#include "DropText.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "services/QuietHost.h"

namespace {

constexpr int kMemoryMark = 100;  // the attempt after which resident memory should stay flat

// Resident memory is read at attempt 100, every kSoakMemoryEvery attempts and
// after the last: reading it hands free pages back, which costs the next
// attempts page faults, so not after every attempt.
bool isMemoryMark(int number, int attempts) {
    return number == kMemoryMark || number % kSoakMemoryEvery == 0 || number == attempts;
}

SimulationRequest requestFor(const SoakPlan& plan, int k) {
    SimulationRequest request;
    request.source = plan.stages[size_t(k) % plan.stages.size()].source;
    request.aim(plan.grid.drop(size_t(k) * kSoakStride % plan.grid.dropCount()));
    request.limit = plan.grid.limit;
    return request;
}

void countOutcome(SoakReport& report, const SimulationOutcome& outcome) {
    switch (outcome.result) {
        case SimulationOutcome::Result::Cleared: ++report.cleared; return;
        case SimulationOutcome::Result::Undecided: ++report.undecided; return;
        case SimulationOutcome::Result::Lost: break;
    }
    switch (outcome.reason) {
        case AttemptEnd::Top: ++report.lostTop; return;
        case AttemptEnd::Countdown: ++report.lostCountdown; return;
        default: ++report.lostMissed; return;
    }
}

}  // namespace

long residentKiB() {
    // Free heap pages go back to the system first, so that the figure is memory
    // in use and not the allocator's slack (glibc keeps a freed large block
    // resident once it has raised its threshold for mapping blocks of their own).
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kib;
            return status ? kib : -1;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

SoakReport playSoak(const SoakPlan& plan, const std::function<void(const SoakAttempt&)>& observe) {
    SoakReport report;
    if (plan.stages.empty()) {
        report.error = "no stage to play";
        return report;
    }
    const auto start = std::chrono::steady_clock::now();
    QuietHost::installOnThisThread();
    HeadlessGameOptions options;
    options.resourceDir = plan.resourceDir;
    options.keepTrails = true;  // every node the windowed game makes, drawn or not
    HeadlessGame game(options);
    for (int k = 0; k < plan.attempts; ++k) {
        SoakAttempt attempt;
        attempt.number = k + 1;
        attempt.stage = size_t(k) % plan.stages.size();
        attempt.request = requestFor(plan, k);
        attempt.outcome = simulateAttempt(game, attempt.request);
        if (!attempt.outcome.error.empty()) {
            report.error = "attempt " + std::to_string(attempt.number) + " (" + soakDropText(plan, attempt) +
                           "): " + attempt.outcome.error;
            break;
        }
        // The game keeps its last scene until the next attempt opens one; end it
        // now, so that every node still alive is one that should be gone.
        engine::Director::reset();
        attempt.liveNodes = engine::Node::liveCount();
        if (isMemoryMark(attempt.number, plan.attempts)) attempt.residentKiB = residentKiB();

        ++report.attempts;
        countOutcome(report, attempt.outcome);
        if (attempt.number == 1) report.baselineNodes = attempt.liveNodes;
        if (attempt.liveNodes > report.baselineNodes) {
            ++report.attemptsAboveBaseline;
            if (!report.firstAboveBaseline) report.firstAboveBaseline = attempt;
        }
        report.mostNodes = std::max(report.mostNodes, attempt.liveNodes);
        report.lastNodes = attempt.liveNodes;
        if (attempt.number == kMemoryMark) report.residentAt100 = attempt.residentKiB;
        if (attempt.number == plan.attempts) report.residentAtEnd = attempt.residentKiB;
        if (observe) observe(attempt);
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

std::string soakDropText(const SoakPlan& plan, const SoakAttempt& attempt) {
    GridDrop drop;
    drop.sizeTag = attempt.request.sizeTag;
    drop.x = attempt.request.x;
    drop.at = attempt.request.at;
    return "stage " + plan.stages[attempt.stage].name + " " + simArguments(drop);
}

std::vector<std::string> soakProblems(const SoakPlan& plan, const SoakReport& report, long toleranceKiB) {
    std::vector<std::string> problems;
    if (const std::optional<SoakAttempt>& first = report.firstAboveBaseline) {
        problems.push_back(std::to_string(report.attemptsAboveBaseline) + " of " + std::to_string(report.attempts) +
                           " attempts left more live nodes than the " + std::to_string(report.baselineNodes) +
                           " after the first; the first was attempt " + std::to_string(first->number) + " (" +
                           soakDropText(plan, *first) + ") with " + std::to_string(first->liveNodes) + ", the last left " +
                           std::to_string(report.lastNodes));
    }
    if (report.residentAt100 >= 0 && report.residentAtEnd >= 0 &&
        report.residentAtEnd - report.residentAt100 > toleranceKiB) {
        problems.push_back("resident memory grew by " + std::to_string(report.residentAtEnd - report.residentAt100) +
                           " KiB from attempt " + std::to_string(kMemoryMark) + " to attempt " +
                           std::to_string(report.attempts) + " (" + std::to_string(report.residentAt100) + " to " +
                           std::to_string(report.residentAtEnd) + " KiB; tolerance " + std::to_string(toleranceKiB) +
                           " KiB)");
    }
    return problems;
}
