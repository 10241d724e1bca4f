#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/result.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"

namespace {

struct Format {
    unsigned channels;
    unsigned sampleRate;
    size_t frames;
};

// The root-mean-square difference between what went into the encoder and what came out.
double rmsError(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

class WavTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir = makeTempDir();
};

TEST_F(WavTest, DecodesTheWholeFileAtItsOwnFormat)
{
    const Format formats[] = {{2, 44100, 11025}, {1, 22050, 3000}, {2, 48000, 777}};
    for (const Format& format : formats) {
        SCOPED_TRACE(std::to_string(format.channels) + " channels at " + std::to_string(format.sampleRate));
        const std::vector<float> input = toneFrames(format.channels, format.sampleRate, format.frames, 0.5f);
        const std::string path = dir + "/tone.ogg";
        ASSERT_TRUE(writeOgg(path, input, format.channels, format.sampleRate));

        Wav wav;
        EXPECT_EQ(wav.load(path.c_str()), AUDIO_OK);
        ASSERT_FALSE(wav.empty());
        const SampleData& data = *wav.data();
        EXPECT_EQ(data.channels, format.channels);
        EXPECT_EQ(data.sampleRate, format.sampleRate);
        ASSERT_EQ(data.frameCount(), format.frames);
        // Lossy, but the same tones in the same channels: swapped or shifted channels, or
        // samples read at the wrong stride, would be off by about the amplitude.
        EXPECT_LT(rmsError(input, data.frames), 0.02);
    }
}

TEST_F(WavTest, UnreadableFilesLeaveItEmpty)
{
    const std::string good = dir + "/good.ogg";
    ASSERT_TRUE(writeOgg(good, toneFrames(2, 44100, 4000, 0.5f), 2, 44100));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    struct Case {
        const char* name;
        std::string contents;
        int result;
    };
    const Case cases[] = {
        {"empty file", "", AUDIO_FILE_LOAD_FAILED},
        {"not Ogg at all", std::string(5000, '\x5a'), AUDIO_FILE_LOAD_FAILED},
        {"headers cut short", bytes.substr(0, 60), AUDIO_FILE_LOAD_FAILED},
        {"Ogg signature, then noise", "OggS" + std::string(3000, '\x01'), AUDIO_FILE_LOAD_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/bad.ogg";
        writeBytes(path, c.contents);
        Wav wav;
        ASSERT_EQ(wav.load(good.c_str()), AUDIO_OK);
        // A failed load also drops what was loaded before.
        EXPECT_EQ(wav.load(path.c_str()), c.result);
        EXPECT_TRUE(wav.empty());
    }

    Wav wav;
    EXPECT_EQ(wav.load((dir + "/no such file.ogg").c_str()), AUDIO_FILE_NOT_FOUND);
    EXPECT_TRUE(wav.empty());
    EXPECT_EQ(wav.load(nullptr), AUDIO_INVALID_PARAMETER);
}

// A file cut off mid-stream plays the part before the cut rather than nothing.
TEST_F(WavTest, ATruncatedFileKeepsWhatDecodes)
{
    const std::string good = dir + "/good.ogg";
    ASSERT_TRUE(writeOgg(good, toneFrames(2, 44100, 44100, 0.5f), 2, 44100));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = dir + "/half.ogg";
    writeBytes(path, bytes.substr(0, bytes.size() * 3 / 4));

    Wav wav;
    EXPECT_EQ(wav.load(path.c_str()), AUDIO_OK);
    ASSERT_FALSE(wav.empty());
    EXPECT_GT(wav.data()->frameCount(), 0u);
    EXPECT_LT(wav.data()->frameCount(), 44100u);
}

}  // namespace
