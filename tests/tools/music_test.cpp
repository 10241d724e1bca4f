// The shipped music, decoded with the same decoder the game's audio engine uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/wav.h"

namespace
{

const char* musicPath = "data/audio/Tolvenar_-_10_-_Ghost_Light.ogg";

struct Decoded {
    int channels = 0, rate = 0, frames = 0;
    std::vector<float> samples; // interleaved
    float at(int frame, int ch) const { return samples[size_t(frame) * channels + ch]; }
};

Decoded decode()
{
    Decoded d;
    Wav wav;
    wav.load(musicPath);
    if (wav.empty())
        return d;
    d.channels = int(wav.data()->channels);
    d.rate = int(wav.data()->sampleRate);
    d.frames = int(wav.data()->frameCount());
    d.samples = wav.data()->frames;
    return d;
}

float rms(const Decoded& d, int from, int count)
{
    double sum = 0;
    for (int i = from; i < from + count; ++i)
        for (int ch = 0; ch < d.channels; ++ch)
            sum += double(d.at(i, ch)) * d.at(i, ch);
    return float(std::sqrt(sum / (double(count) * d.channels)));
}

} // namespace

TEST(Music, IsALongStereoTrack)
{
    Decoded d = decode();
    ASSERT_GT(d.frames, 0) << "the file does not decode";
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_GE(d.frames / double(d.rate), 30.0);
}

// Played looping, the last sample runs into the first: that step must be as ordinary as any
// other step of the track (a click is a jump far beyond them), and neither end may fall
// silent (a pause at every loop).
TEST(Music, LoopsWithoutClickOrPause)
{
    Decoded d = decode();
    ASSERT_GT(d.frames, d.rate);
    for (int ch = 0; ch < d.channels; ++ch) {
        std::vector<float> steps;
        steps.reserve(size_t(d.frames));
        for (int i = 1; i < d.frames; ++i)
            steps.push_back(std::fabs(d.at(i, ch) - d.at(i - 1, ch)));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        float usual = steps[steps.size() * 999 / 1000];
        float seam = std::fabs(d.at(0, ch) - d.at(d.frames - 1, ch));
        EXPECT_LE(seam, usual) << "channel " << ch;
    }
    float whole = rms(d, 0, d.frames);
    int half = d.rate / 2;
    EXPECT_GT(rms(d, 0, half), whole * 0.25f);
    EXPECT_GT(rms(d, d.frames - half, half), whole * 0.25f);
}
