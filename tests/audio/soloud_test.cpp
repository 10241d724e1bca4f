#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/backend.h"
#include "audio/result.h"
#include "audio/soloud.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"

namespace {

// A HOME whose ALSA configuration makes "default" a sound card that does not exist, so the
// test sees what a machine without one sees, whatever this machine has. ALSA reads it on its
// first use in the process; no other test here touches ALSA.
TEST(Soloud, WithoutADeviceInitFailsQuietlyAndPlayDoesNothing)
{
    const std::string home = makeTempDir();
    writeBytes(home + "/.asoundrc", "pcm.!default { type hw card \"Nothing\" }\n");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    const std::string path = home + "/tone.ogg";
    ASSERT_TRUE(writeOgg(path, toneFrames(2, 44100, 2000, 0.5f), 2, 44100));
    Wav track;
    ASSERT_EQ(track.load(path.c_str()), AUDIO_OK);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Soloud engine;
        EXPECT_EQ(engine.init(Soloud::CLIP_ROUNDOFF, Soloud::AUTO, Soloud::AUTO, Soloud::AUTO, 2),
                  AUDIO_DEVICE_FAILED);
        EXPECT_FALSE(engine.running());
        const unsigned handle = engine.play(track, -1.0f, 0.0f, false, 0);
        EXPECT_EQ(handle, 0u);
        engine.setLooping(handle, true);
        EXPECT_EQ(engine.activeVoiceCount(), 0u);
        engine.deinit();
        engine.deinit();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::filesystem::remove_all(home);
}

TEST(Soloud, RefusesAnUnknownBackendOrChannelCount)
{
    Soloud engine;
    EXPECT_EQ(engine.init(Soloud::CLIP_ROUNDOFF, 77), AUDIO_INVALID_PARAMETER);
    EXPECT_EQ(engine.init(std::unique_ptr<Backend>()), AUDIO_INVALID_PARAMETER);
    EXPECT_EQ(engine.init(Soloud::CLIP_ROUNDOFF, Soloud::AUTO, Soloud::AUTO, Soloud::AUTO, 0),
              AUDIO_INVALID_PARAMETER);
    EXPECT_EQ(engine.init(Soloud::CLIP_ROUNDOFF, Soloud::AUTO, Soloud::AUTO, Soloud::AUTO, 6),
              AUDIO_INVALID_PARAMETER);
    EXPECT_FALSE(engine.running());
}

}  // namespace
