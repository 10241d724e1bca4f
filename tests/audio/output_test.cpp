#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/result.h"
#include "audio/soloud.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"

namespace {

std::vector<int16_t> readCapture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

// The real path: the engine's thread mixing into ALSA's "default", which a HOME of the test's
// own points at the file plugin, so what the device was given lands in a file. Its null slave
// has no clock and the thread writes as fast as it can, so the run is bounded by the amount
// written, not by time.
TEST(AudioOutput, TheDeviceGetsTheTrackLoopingSampleForSample)
{
    const std::string home = makeTempDir();
    const std::string capture = home + "/out.raw";
    writeBytes(home + "/.asoundrc",
               "pcm.!default { type file slave.pcm \"null\" file \"" + capture + "\" format \"raw\" }\n");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    const std::string path = home + "/tone.ogg";
    ASSERT_TRUE(writeOgg(path, toneFrames(2, 44100, 3001, 0.5f), 2, 44100));
    Wav track;
    ASSERT_EQ(track.load(path.c_str()), AUDIO_OK);
    const std::vector<int16_t> expected = expectedOutput(*track.data());
    const unsigned loops = 5;

    testing::internal::CaptureStderr();
    Soloud engine;
    ASSERT_EQ(engine.init(Soloud::CLIP_ROUNDOFF, Soloud::AUTO, Soloud::AUTO, Soloud::AUTO, 2), AUDIO_OK);
    ASSERT_EQ(engine.sampleRate(), 44100u);
    const unsigned handle = engine.play(track, -1.0f, 0.0f, false, 0);
    ASSERT_NE(handle, 0u);
    engine.setLooping(handle, true);

    // Until the file holds more than the silence before play and the loops asked for.
    const uintmax_t enough = (expected.size() * (loops + 2) + 64 * 1024) * sizeof(int16_t);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (std::filesystem::file_size(capture, error) < enough && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.deinit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const std::vector<int16_t> written = readCapture(capture);
    ASSERT_GE(written.size() * sizeof(int16_t), enough);
    const long start = findLoopingTrack(written, expected, loops);
    EXPECT_GE(start, 0) << "the capture does not hold the track looping to its end";
    // Before the voice was started the device got silence, and nothing else.
    for (long i = 0; i < start; ++i)
        ASSERT_EQ(written[size_t(i)], 0) << i;

    // Once stopped, nothing more is written.
    const uintmax_t stopped = std::filesystem::file_size(capture);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::filesystem::file_size(capture), stopped);
    std::filesystem::remove_all(home);
}

}  // namespace
