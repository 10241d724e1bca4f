// The music loader where /proc is not mounted (a chroot that lacks it, a PID namespace whose
// /proc was never mounted): it opens the track by name, and still opens nothing but a regular
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "audio/result.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/child_process.h"

namespace {

// In the build's data tree, which the tests run in.
const char* const shippedTrack = "data/audio/Tolvenar_-_10_-_Ghost_Light.ogg";

// The load's result and the frames it holds, as a child reports them.
std::string loaded(const std::string& path)
{
    Wav wav;
    const int result = wav.load(path.c_str());
    return std::to_string(result) + " " + std::to_string(wav.empty() ? 0 : wav.data()->frameCount());
}

class WavWithoutProc : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir = makeTempDir();
};

TEST_F(WavWithoutProc, TheShippedTrackLoads)
{
    const std::string report = reportWithoutProc([] { return loaded(shippedTrack); });
    if (report == noPrivateMounts)
        GTEST_SKIP() << "no mount namespace of the test's own on this machine";
    EXPECT_EQ(report, std::to_string(AUDIO_OK) + " 1814400");
}

TEST_F(WavWithoutProc, NothingButARegularFileIsOpened)
{
    const std::string fifo = dir + "/fifo.ogg", fifoLink = dir + "/fifo link.ogg";
    const std::string folder = dir + "/folder.ogg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);
    std::filesystem::create_directory(folder);
    BlockedWriter writer(fifo);
    ASSERT_TRUE(writer.waitsInOpen());

    const std::string missing = std::to_string(AUDIO_FILE_NOT_FOUND) + " 0\n";
    const std::string unreadable[] = {fifo, fifoLink, folder, "/dev/zero", "/dev/null", "/dev/tty"};
    const std::string report = reportWithoutProc([&] {
        std::string report;
        for (const std::string& path : unreadable) {
            const std::string result = loaded(path) + "\n";
            if (result != missing)
                report += path + ": " + result;
        }
        return report;
    });
    if (report == noPrivateMounts)
        GTEST_SKIP() << "no mount namespace of the test's own on this machine";
    EXPECT_EQ(report, "");
    EXPECT_FALSE(writer.wasWoken()) << "the load opened the FIFO";
}

}  // namespace
