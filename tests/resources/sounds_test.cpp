// The packed music and effect, decoded by SDL2_mixer as the game's audio
// backend decodes them: the loops repeat without a click at the seam, and the
// lengths fit their use.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

/// A mixer on SDL's dummy audio driver, 44.1 kHz mono 16-bit, so decoded
/// files come out as plain samples.
class DecodedSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) &&
                 Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) == 0;
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    /// The samples of a packed sound file; empty (with a failure) when it does not decode.
    static std::vector<Sint16> decode(const std::string& path) {
        EXPECT_TRUE(ready_) << "no mixer: " << SDL_GetError();
        Mix_Chunk* chunk = ready_ ? Mix_LoadWAV((std::string(POMU_RESOURCE_DIR) + "/" + path).c_str()) : nullptr;
        EXPECT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        if (!chunk) return {};
        const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        std::vector<Sint16> out(samples, samples + chunk->alen / sizeof(Sint16));
        Mix_FreeChunk(chunk);
        return out;
    }

    static int peak(const std::vector<Sint16>& s, size_t from, size_t to) {
        int m = 0;
        for (size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::abs(int(s[i])));
        return m;
    }

    static inline bool ready_ = false;
};

}  // namespace

TEST_F(DecodedSound, MusicLoopsMeetAtAQuietSeam) {
    for (const char* path : {"sound/menu_bgm_loop.mp3", "sound/game_bgm.mp3"}) {
        SCOPED_TRACE(path);
        auto s = decode(path);
        ASSERT_FALSE(s.empty());
        double seconds = double(s.size()) / kRate;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 40.0);
        EXPECT_GT(peak(s, 0, s.size()), 8000) << "the music is nearly silent";
        // The last 30 ms have died away, and the step from the last sample back
        // to the first is tiny: no click when the loop starts again.
        size_t tail = size_t(0.03 * kRate);
        EXPECT_LT(peak(s, s.size() - tail, s.size()), 330);
        EXPECT_LT(std::abs(int(s.front()) - int(s.back())), 330);
    }
}

TEST_F(DecodedSound, ClearEffectIsShortAndAudible) {
    auto s = decode("sound/clear_effect.mp3");
    ASSERT_FALSE(s.empty());
    EXPECT_LT(double(s.size()) / kRate, 1.5);
    EXPECT_GT(peak(s, 0, s.size()), 8000);
}
