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
#include "tests/audio/mixing_thread.h"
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

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The real path: the engine's thread mixing into ALSA's "default", which a HOME of the test's
// own points at the file plugin, so what the device was given lands in a file. Its null slave
// has no clock and takes whatever it is given at once: only the engine's own pacing keeps the
// sound as long as the time it played, and the thread from spinning.
TEST(AudioOutput, TheDeviceGetsTheTrackLoopingSampleForSampleInRealTime)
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
    const double playSeconds = 5;

    testing::internal::CaptureStderr();
    Soloud engine;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(engine.init(Soloud::CLIP_ROUNDOFF, Soloud::AUTO, Soloud::AUTO, Soloud::AUTO, 2), AUDIO_OK);
    const auto running = std::chrono::steady_clock::now();
    const unsigned rate = engine.sampleRate();
    const double block = engine.bufferSize();
    ASSERT_EQ(rate, 44100u);
    const unsigned handle = engine.play(track, -1.0f, 0.0f, false, 0);
    ASSERT_NE(handle, 0u);
    engine.setLooping(handle, true);
    const auto playing = std::chrono::steady_clock::now();

    std::this_thread::sleep_for(std::chrono::duration<double>(playSeconds));
    const auto stopping = std::chrono::steady_clock::now();
    const double late = mixingThreadRunDelaySeconds();
    const double mixingCpu = mixingThreadCpuSeconds();
    engine.deinit();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // As long as the time it played, within the two blocks the engine may run ahead of the
    // clock. It makes up at once for a late wake, so it falls behind only by the time its
    // thread waited for a processor, which a busy machine makes long.
    const std::vector<int16_t> written = readCapture(capture);
    const double frames = double(written.size()) / 2;
    if (late >= 0) {
        EXPECT_GE(frames, (secondsBetween(running, stopping) - late) * rate - 2 * block);
    }
    EXPECT_LE(frames, secondsBetween(started, stopped) * rate + 2 * block);
    EXPECT_LT(mixingCpu, 0.05 * secondsBetween(started, stopping));

    // Before the voice was started the device got silence, and nothing else, and not for long:
    // mixing starts at init, so pacing from the start keeps the silence to what play waited,
    // and the lead.
    const double silence = secondsBetween(started, playing) * rate + 2 * block;
    const size_t trackFrames = track.data()->frameCount();
    ASSERT_GT(frames, silence + 10.0 * trackFrames);
    const long start = findLoopingTrack(written, expected, unsigned((frames - silence) / double(trackFrames)));
    EXPECT_GE(start, 0) << "the capture does not hold the track looping to its end";
    for (long i = 0; i < start; ++i)
        ASSERT_EQ(written[size_t(i)], 0) << i;
    EXPECT_LE(start / 2, long(silence));

    // Once stopped, nothing more is written.
    const uintmax_t stoppedSize = std::filesystem::file_size(capture);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::filesystem::file_size(capture), stoppedSize);
    std::filesystem::remove_all(home);
}

}  // namespace
