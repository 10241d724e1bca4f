#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

// CPU time, in seconds, used so far by the process's threads other than the main one: the
// engine's mixing thread (ALSA's file plugin starts none).
double otherThreadsCpuSeconds()
{
    const std::string mainThread = std::to_string(getpid());
    double ticks = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == mainThread)
            continue;
        std::ifstream in(task.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name is in parentheses and may hold anything; after it come the fields
        // from the third on, of which utime and stime are the 14th and 15th.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        const std::vector<std::string> fields{std::istream_iterator<std::string>(rest),
                                              std::istream_iterator<std::string>()};
        if (fields.size() > 12)
            ticks += std::stod(fields[11]) + std::stod(fields[12]);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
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
    const unsigned rate = engine.sampleRate();
    const double block = engine.bufferSize();
    ASSERT_EQ(rate, 44100u);
    const unsigned handle = engine.play(track, -1.0f, 0.0f, false, 0);
    ASSERT_NE(handle, 0u);
    engine.setLooping(handle, true);

    std::this_thread::sleep_for(std::chrono::duration<double>(playSeconds));
    const double mixingCpu = otherThreadsCpuSeconds();
    const auto stopping = std::chrono::steady_clock::now();
    engine.deinit();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // As long as the time it played, within two blocks: the engine runs at most two blocks
    // ahead of the clock, and makes up at once for a late wake.
    const std::vector<int16_t> written = readCapture(capture);
    const double frames = double(written.size()) / 2;
    EXPECT_GE(frames, secondsBetween(started, stopping) * rate - 2 * block);
    EXPECT_LE(frames, secondsBetween(started, stopped) * rate + 2 * block);
    EXPECT_LT(mixingCpu, 0.05 * secondsBetween(started, stopping));

    const unsigned loops = unsigned(playSeconds * rate / track.data()->frameCount()) - 2;
    const long start = findLoopingTrack(written, expected, loops);
    EXPECT_GE(start, 0) << "the capture does not hold the track looping to its end";
    // Before the voice was started the device got silence, and nothing else, and not for long:
    // mixing starts at init, so pacing from the start keeps the silence to what play waited.
    for (long i = 0; i < start; ++i)
        ASSERT_EQ(written[size_t(i)], 0) << i;
    EXPECT_LT(start / 2, long(rate / 10));

    // Once stopped, nothing more is written.
    const uintmax_t stoppedSize = std::filesystem::file_size(capture);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::filesystem::file_size(capture), stoppedSize);
    std::filesystem::remove_all(home);
}

}  // namespace
