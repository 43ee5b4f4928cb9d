// The headless platform: no window and no audio device; frames are drawn on an
// offscreen software canvas and time is a virtual clock moved one frame
// interval per frame.

#include <utility>

#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"

namespace engine {

namespace {

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(const HeadlessPlatformOptions& options)
        : options_(options), clock_(options.wallClockStart), previousClock_(&currentClock()) {
        setCurrentClock(&clock_);
        setAudio(createSilentAudio());
    }
    ~HeadlessPlatform() override { setCurrentClock(previousClock_); }

    Size frameSize() const override { return options_.frame; }

    void setFrameSize(Size frame) override {
        if (!(frame.width >= 1 && frame.height >= 1)) return;
        options_.frame = frame;
        canvas_.reset();  // made again, for the new frame, when next asked for
        frameKept_ = false;
        InputEvent resized;
        resized.kind = InputEvent::Kind::Resize;
        resized.frame = frame;
        queued_.push_back(resized);
    }

    std::optional<Rect> windowPlacement() const override { return std::nullopt; }

    void setDesignSize(Size design) override {
        design_ = design;
        canvas_.reset();  // made again, for the new design size, when next asked for
        frameKept_ = false;
    }

    std::vector<InputEvent> pollEvents() override { return std::exchange(queued_, {}); }

    void injectEvent(const InputEvent& event) override { queued_.push_back(event); }

    Canvas* canvas() override {
        if (!options_.render) return nullptr;
        if (!canvas_)
            canvas_ = createOffscreenCanvas(int(options_.frame.width), int(options_.frame.height),
                                            design_.width > 0 ? design_ : options_.frame);
        return canvas_.get();
    }

    // The canvas itself holds the last frame.
    void present() override { frameKept_ = canvas_ != nullptr; }

    bool showsLastFrame() const override { return frameKept_; }

    void waitForNextFrame(double interval) override { clock_.advance(interval); }

    std::vector<uint8_t> readFrame() override { return canvas_ ? canvas_->readPixels() : std::vector<uint8_t>{}; }

    bool isHeadless() const override { return true; }

    VirtualClock* virtualClock() override { return &clock_; }

private:
    HeadlessPlatformOptions options_;
    VirtualClock clock_;
    Clock* previousClock_;
    Size design_;
    std::vector<InputEvent> queued_;
    std::unique_ptr<OffscreenCanvas> canvas_;
    bool frameKept_ = false;  // see showsLastFrame
};

}  // namespace

std::unique_ptr<Platform> createHeadlessPlatform(const HeadlessPlatformOptions& options) {
    return std::make_unique<HeadlessPlatform>(options);
}

}  // namespace engine
