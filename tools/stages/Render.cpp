// render: a picture of a stage at a moment of an attempt, drawn by the game's
// own renderer on the headless platform.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Verbs.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"
#include "screens/game/StageSimulation.h"

namespace {

constexpr const char* kRenderUsage =
    "usage: pomu-stages render STAGE --at SECONDS -o FILE.png [--size TAG] [--x X --drop-at SECONDS]\n"
    "                          [--strip N]\n"
    "--at: the moment after the ball-size choice; without --x no ball is dropped.\n"
    "--strip N: N moments from the choice to --at side by side, each at half size.\n";

// Converts seconds to game steps, so it has to agree with the length of one step.
constexpr int kFrameRate = 60;
constexpr int kMaxStrip = 32;

// Returns 2 for bad arguments and for stages that can't be read or played; runRender returns 1
// only when the picture can't be written.
int fail(const std::string& message) {
    std::fprintf(stderr, "pomu-stages render: %s\n%s", message.c_str(), kRenderUsage);
    return 2;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  ///< rows top to bottom
};

// Plays the attempt of `request` to `at` seconds after the choice (on past its
// end, so a result shows as it would) and takes the frame drawn last.
bool frameAt(HeadlessGame& game, SimulationRequest request, double at, Picture& picture, std::string& error) {
    // At least one frame, so that moment 0 has something drawn to read. The request is a copy, so
    // the caller's limit is untouched.
    request.limit = std::max(at, 1.0 / kFrameRate);
    SimulationOutcome outcome = simulateAttempt(game, request);
    if (!outcome.error.empty()) {
        error = outcome.error;
        return false;
    }
    // Rounds rather than truncates, because 1.0 / 60 * 60 and similar products may fall just below
    // a whole number. For a moment of 2.5 s it wants 150 frames; an attempt that ended at frame
    // 100 is stepped 50 further.
    const uint64_t wanted = uint64_t(std::llround(request.limit * kFrameRate));
    if (outcome.frames < wanted) game.step(int(wanted - outcome.frames));
    engine::Platform* platform = engine::Director::instance().platform();
    picture.rgba = platform ? platform->readFrame() : std::vector<uint8_t>{};
    engine::Size frame = platform ? platform->frameSize() : engine::Size{};
    picture.width = int(frame.width);
    picture.height = int(frame.height);
    // strip indexes the pixels by width and height without checks, so a buffer of another size has
    // to stop here.
    if (picture.rgba.size() != size_t(picture.width) * picture.height * 4) {
        error = "the game drew no frame";
        return false;
    }
    return true;
}

// The frames at half size (each pixel the mean of a 2 × 2 block), side by side.
Picture strip(const std::vector<Picture>& frames) {
    Picture out;
    // The first frame sets the size for all, so the list must not be empty and later frames must
    // be at least as large. An odd last row or column is dropped.
    const int w = frames.front().width / 2, h = frames.front().height / 2;
    out.width = w * int(frames.size());
    out.height = h;
    out.rgba.assign(size_t(out.width) * h * 4, 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        const Picture& in = frames[f];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    // Channel c of one pixel in the 2 × 2 block that shrinks to (x, y).
                    auto at = [&](int dx, int dy) {
                        return int(in.rgba[(size_t(2 * y + dy) * in.width + 2 * x + dx) * 4 + c]);
                    };
                    // f * w shifts each frame to its own column of the strip. Adding 2 before the
                    // division rounds to nearest: 10, 10, 11 and 11 give 44 / 4 = 11, where plain
                    // division would give 10.
                    out.rgba[(size_t(y) * out.width + f * w + x) * 4 + c] =
                        uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
                }
    }
    return out;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    SimulationRequest request;
    // The size used when --size is absent.
    request.sizeTag = 1;
    std::optional<std::string> stage;
    std::string output;
    std::optional<double> at, x, dropAt;
    int frames = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is taken as the stage; anything else with a leading dash is an option, and
        // since each option takes a value, one check below serves them all.
        if (arg.rfind("-", 0) != 0 || arg == "-") {
            if (stage) return fail("more than one stage given (\"" + *stage + "\", \"" + arg + "\")");
            stage = arg;
            continue;
        }
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        const std::string& value = args[++i];
        // Handled before the number parsing, because a file name is the one value that isn't
        // numeric.
        if (arg == "-o") {
            output = value;
            continue;
        }
        std::optional<double> v = parseNumber(value);
        if (!v) return fail(arg + " needs a number, not \"" + value + "\"");
        if (arg == "--at") {
            if (*v < 0 || *v > 600) return fail("--at is from 0 to 600 seconds");
            at = v;
        } else if (arg == "--size") {
            if (*v != 0 && *v != 1 && *v != 2) return fail("--size is 0, 1 or 2, not \"" + value + "\"");
            request.sizeTag = int(*v);
        } else if (arg == "--x") {
            if (*v < 0 || *v > kFieldWidth) return fail("--x is a field x from 0 to 640");
            x = v;
        } else if (arg == "--drop-at") {
            if (*v < 0 || *v > 600) return fail("--drop-at is from 0 to 600 seconds");
            dropAt = v;
        } else if (arg == "--strip") {
            if (*v < 2 || *v > kMaxStrip || *v != std::floor(*v))
                return fail("--strip is a whole number from 2 to " + std::to_string(kMaxStrip));
            frames = int(*v);
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (!stage) return fail("no stage given");
    if (!at) return fail("--at is required");
    if (output.empty()) return fail("-o FILE.png is required");
    // True when just one of the two was given; both or neither is fine.
    if (x.has_value() != dropAt.has_value()) return fail("a drop needs both --x and --drop-at");
    std::string error;
    if (!readStage(*stage, request.source, error)) return fail(error);
    request.x = float(x.value_or(0));
    // With --at 3 the lift would come at 4 s, while the attempt is played only to 3 s.
    request.at = dropAt.value_or(*at + 1);  // after the picture's moment: no drop

    HeadlessGameOptions options;
    options.resourceDir = resourceDir();
    options.render = true;
    HeadlessGame game(options);
    std::vector<Picture> pictures(static_cast<size_t>(frames));
    // Each moment replays the attempt from its start in the same game, so a strip costs one
    // attempt per picture.
    for (int f = 0; f < frames; ++f) {
        // Both ends are included: --at 6 --strip 4 shows 0, 2, 4 and 6 s. A single picture is
        // handled apart, as frames - 1 would be zero.
        double moment = frames == 1 ? *at : *at * f / (frames - 1);
        if (!frameAt(game, request, moment, pictures[size_t(f)], error)) return fail(error);
    }
    Picture picture = frames == 1 ? pictures.front() : strip(pictures);
    if (!engine::savePng(output, picture.width, picture.height, picture.rgba)) {
        std::fprintf(stderr, "pomu-stages render: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
