#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"

namespace {

// Short tones, encoded once for every test: a stereo one and a mono one at 44.1 kHz, and a
// stereo one at 22.05 kHz. Their amplitude stays below the roundoff knee, so a lone voice at
// full volume passes the clipping unchanged.
class MixerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = makeTempDir();
        load(stereo, "stereo", 2, 44100, 1000);
        load(mono, "mono", 1, 44100, 700);
        load(slow, "slow", 2, 22050, 500);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    static void load(Wav& wav, const std::string& name, unsigned channels, unsigned rate, size_t frames)
    {
        const std::string path = dir + "/" + name + ".ogg";
        ASSERT_TRUE(writeOgg(path, toneFrames(channels, rate, frames, 0.5f), channels, rate));
        ASSERT_EQ(wav.load(path.c_str()), 0);
    }

    // Mixes `frames` stereo frames in blocks of `block`, as the engine's thread would.
    std::vector<float> run(size_t frames, size_t block = 256)
    {
        std::vector<float> out(frames * 2);
        for (size_t at = 0; at < frames; at += block)
            mixer.mix(out.data() + at * 2, std::min(block, frames - at));
        return out;
    }

    static std::string dir;
    static Wav stereo, mono, slow;
    Mixer mixer;
};

std::string MixerTest::dir;
Wav MixerTest::stereo, MixerTest::mono, MixerTest::slow;

TEST_F(MixerTest, ALoopingVoiceRepeatsSampleForSample)
{
    mixer.setFormat(44100, 2, true);
    const unsigned handle = mixer.play(stereo, -1, 0, false);
    ASSERT_NE(handle, 0u);
    mixer.setLooping(handle, true);
    // Blocks of an odd size put the loop point in the middle of a block, at a different place
    // in each repetition.
    const std::vector<float> out = run(3500, 333);
    const std::vector<float>& track = stereo.data()->frames;
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], track[i % track.size()]) << "value " << i;
    EXPECT_EQ(mixer.activeVoiceCount(), 1u);
}

TEST_F(MixerTest, AOneShotVoicePlaysOnceAndEnds)
{
    mixer.setFormat(44100, 2, true);
    ASSERT_NE(mixer.play(stereo, -1, 0, false), 0u);
    const std::vector<float> out = run(1600, 333);
    const std::vector<float>& track = stereo.data()->frames;
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < track.size() ? track[i] : 0.0f) << "value " << i;
    EXPECT_EQ(mixer.activeVoiceCount(), 0u);
}

TEST_F(MixerTest, VolumeAndPanScaleEachSide)
{
    struct Case {
        float volume;
        float pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {-1, 0, 1, 1},   // the sample's own volume, centred: both sides at full volume
        {0.5f, 0, 0.5f, 0.5f},
        {1, 1, 0, 1},    // right only
        {1, -1, 1, 0},   // left only
        {1, 0.5f, 0.5f, 1},
        {0.5f, -0.5f, 0.5f, 0.25f},
        {1, 3, 0, 1},    // beyond the side is the side
        {0, 0, 0, 0},
    };
    const std::vector<float>& track = stereo.data()->frames;
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan));
        mixer.setFormat(44100, 2, true);
        ASSERT_NE(mixer.play(stereo, c.volume, c.pan, false), 0u);
        const std::vector<float> out = run(500);
        for (size_t i = 0; i < 500; ++i) {
            ASSERT_FLOAT_EQ(out[i * 2], track[i * 2] * c.left) << "frame " << i;
            ASSERT_FLOAT_EQ(out[i * 2 + 1], track[i * 2 + 1] * c.right) << "frame " << i;
        }
    }

    // A negative volume is the sample's own, whatever that is.
    Wav quiet = stereo;
    quiet.volume = 0.25f;
    mixer.setFormat(44100, 2, true);
    mixer.play(quiet, -1, 0, false);
    const std::vector<float> out = run(100);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_FLOAT_EQ(out[i], track[i] * 0.25f);
}

TEST_F(MixerTest, MonoFeedsBothSidesAndAMonoOutputTakesTheirAverage)
{
    mixer.setFormat(44100, 2, true);
    mixer.play(mono, -1, 0, false);
    std::vector<float> out = run(700);
    const std::vector<float>& track = mono.data()->frames;
    for (size_t i = 0; i < 700; ++i) {
        ASSERT_EQ(out[i * 2], track[i]);
        ASSERT_EQ(out[i * 2 + 1], track[i]);
    }

    mixer.setFormat(44100, 1, true);
    mixer.play(stereo, -1, 0, false);
    std::vector<float> single(1000);
    mixer.mix(single.data(), 1000);
    const std::vector<float>& both = stereo.data()->frames;
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ(single[i], (both[i * 2] + both[i * 2 + 1]) / 2);
}

// A sample at half the output rate is stretched to twice the frames: every other output
// frame is a source frame, the ones between lie halfway, and across the loop point the one
// between leads into the first frame again, so the loop has no seam.
TEST_F(MixerTest, ResamplesToTheOutputRate)
{
    mixer.setFormat(44100, 2, true);
    mixer.setLooping(mixer.play(slow, -1, 0, false), true);
    const std::vector<float> out = run(1500);
    const std::vector<float>& track = slow.data()->frames;
    const size_t length = slow.data()->frameCount();
    for (size_t i = 0; i < 1500; ++i) {
        const size_t source = (i / 2) % length;
        for (size_t c = 0; c < 2; ++c) {
            const float now = track[source * 2 + c];
            const float next = track[((source + 1) % length) * 2 + c];
            const float expected = i % 2 == 0 ? now : now + (next - now) * 0.5f;
            ASSERT_FLOAT_EQ(out[i * 2 + c], expected) << "frame " << i;
        }
    }

    // Twice the rate out of it: every other source frame, and a one-shot ends in half the time.
    mixer.setFormat(11025, 2, true);
    mixer.play(slow, -1, 0, false);
    const std::vector<float> halved = run(300);
    for (size_t i = 0; i < 250; ++i)
        ASSERT_EQ(halved[i * 2], track[i * 4]);
    for (size_t i = 250; i < 300; ++i)
        ASSERT_EQ(halved[i * 2], 0.0f);
    EXPECT_EQ(mixer.activeVoiceCount(), 0u);
}

TEST_F(MixerTest, LoudSumsAreRoundedOffOrClipped)
{
    // Four voices of the tone sum to twice full scale.
    const std::vector<float>& track = stereo.data()->frames;
    for (bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "roundoff" : "hard clip");
        mixer.setFormat(44100, 2, soft);
        for (int i = 0; i < 4; ++i)
            mixer.play(stereo, 1, 0, false);
        const std::vector<float> out = run(1000);
        for (size_t i = 0; i < out.size(); ++i) {
            const float sum = track[i] * 4;
            ASSERT_LE(std::fabs(out[i]), 1.0f);
            ASSERT_FLOAT_EQ(out[i], soft ? roundoff(sum) : std::clamp(sum, -1.0f, 1.0f));
        }
    }
}

TEST(Roundoff, KeepsQuietValuesAndBendsLoudOnesBelowFullScale)
{
    for (float v : {0.0f, 0.25f, -0.5f, roundoffKnee, -roundoffKnee})
        EXPECT_EQ(roundoff(v), v);
    float previous = roundoffKnee;
    for (float v = roundoffKnee + 0.01f; v < 8; v += 0.01f) {
        const float bent = roundoff(v);
        if (v < 2) {
            ASSERT_GT(bent, previous) << v;  // still rising where music gets to: no flat top
        }
        ASSERT_GE(bent, previous) << v;
        ASSERT_LE(bent, 1.0f) << v;
        ASSERT_LT(bent, v) << v;
        ASSERT_EQ(roundoff(-v), -bent);
        previous = bent;
    }
    // No kink at the knee: just above it the curve still follows the input.
    EXPECT_NEAR(roundoff(roundoffKnee + 0.001f), roundoffKnee + 0.001f, 1e-5f);
    EXPECT_EQ(roundoff(std::numeric_limits<float>::max()), 1.0f);
    EXPECT_EQ(roundoff(-std::numeric_limits<float>::infinity()), -1.0f);
}

TEST(FloatToS16, RoundsScalesAndClamps)
{
    const float in[] = {0, 1, -1, 0.5f, 1 / 32768.0f, 0.4f / 32768, 0.6f / 32768, 2, -2, -0.5f};
    const int16_t expected[] = {0, 32767, -32768, 16384, 1, 0, 1, 32767, -32768, -16384};
    int16_t out[10];
    floatToS16(in, out, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << in[i];

    // Every 16-bit value survives the way through float.
    for (int v = -32768; v <= 32767; ++v) {
        const float f = float(v) / 32768.0f;
        int16_t back;
        floatToS16(&f, &back, 1);
        ASSERT_EQ(back, v);
    }
}

TEST_F(MixerTest, RefusesWhatItCannotPlay)
{
    Wav empty;
    mixer.setFormat(44100, 2, true);
    EXPECT_EQ(mixer.play(empty, -1, 0, false), 0u);
    mixer.setLooping(0, true);
    std::vector<float> out = run(100);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);

    // No free voice: the extra one is refused and the others go on.
    unsigned handles[Mixer::maxVoices];
    for (unsigned& h : handles) {
        h = mixer.play(stereo, 0.01f, 0, false);
        ASSERT_NE(h, 0u);
    }
    EXPECT_EQ(mixer.play(stereo, -1, 0, false), 0u);
    EXPECT_EQ(mixer.activeVoiceCount(), unsigned(Mixer::maxVoices));

    // Without an output format nothing plays.
    Mixer unset;
    EXPECT_EQ(unset.play(stereo, -1, 0, false), 0u);
}

TEST_F(MixerTest, APausedVoiceHoldsItsPlace)
{
    mixer.setFormat(44100, 2, true);
    ASSERT_NE(mixer.play(stereo, -1, 0, true), 0u);
    for (float v : run(2000))
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(mixer.activeVoiceCount(), 1u);
}

// A handle belongs to one voice: once that voice has ended, its handle reaches no other.
TEST_F(MixerTest, AStaleHandleChangesNothing)
{
    mixer.setFormat(44100, 2, true);
    const unsigned first = mixer.play(stereo, -1, 0, false);
    run(1100);
    ASSERT_EQ(mixer.activeVoiceCount(), 0u);
    const unsigned second = mixer.play(stereo, -1, 0, false);
    EXPECT_NE(second, first);
    mixer.setLooping(first, true);
    run(1100);
    EXPECT_EQ(mixer.activeVoiceCount(), 0u);
}

}  // namespace
