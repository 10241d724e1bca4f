#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/result.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/child_process.h"

#ifndef __has_feature
#define __has_feature(feature) 0
#endif

namespace {

// The most that a file can make the game hold: ten minutes of 48 kHz stereo.
constexpr size_t capSamples = size_t(10 * 60) * 48000 * 2;
constexpr size_t capStereoFrames = capSamples / 2;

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
    const std::string bytes = readBytes(good);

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

// Only a regular file is opened, or even read: anything else reads as missing before an open
// could do anything of its own. A FIFO's open would let a writer waiting on it go on (and a
// device's may do worse), a FIFO without a writer could hold up start-up, and a device may
// never end. Links are followed to what they name; a hang here is bounded by the test's time
// limit.
TEST_F(WavTest, NothingButARegularFileIsOpened)
{
    const std::string fifo = dir + "/fifo.ogg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string fifoLink = dir + "/fifo link.ogg";
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);
    for (const std::string& path : { fifo, fifoLink }) {
        SCOPED_TRACE(path);
        BlockedWriter writer(fifo);
        ASSERT_TRUE(writer.waitsInOpen());
        Wav wav;
        EXPECT_EQ(wav.load(path.c_str()), AUDIO_FILE_NOT_FOUND);
        EXPECT_TRUE(wav.empty());
        EXPECT_FALSE(writer.wasWoken()) << "the load opened the FIFO";
    }

    const std::string folder = dir + "/folder.ogg";
    std::filesystem::create_directory(folder);
    for (const std::string& path : { folder, std::string("/dev/zero") }) {
        SCOPED_TRACE(path);
        Wav wav;
        EXPECT_EQ(wav.load(path.c_str()), AUDIO_FILE_NOT_FOUND);
        EXPECT_TRUE(wav.empty());
    }

    const std::string track = dir + "/track.ogg";
    ASSERT_TRUE(writeOgg(track, toneFrames(2, 44100, 3000, 0.5f), 2, 44100));
    const std::string trackLink = dir + "/track link.ogg";
    ASSERT_EQ(symlink(track.c_str(), trackLink.c_str()), 0);
    Wav wav;
    EXPECT_EQ(wav.load(trackLink.c_str()), AUDIO_OK);
    ASSERT_FALSE(wav.empty());
    EXPECT_EQ(wav.data()->frameCount(), 3000u);
}

// In the build's data tree, which the tests run in.
const char* const shippedTrack = "data/audio/Tolvenar_-_10_-_Ghost_Light.ogg";

// The load's result and the frames it holds, as a child reports them.
std::string loaded(const std::string& path)
{
    Wav wav;
    const int result = wav.load(path.c_str());
    return std::to_string(result) + " " + std::to_string(wav.empty() ? 0 : wav.data()->frameCount());
}

// Where /proc is not mounted (a chroot that lacks it, a PID namespace whose /proc was never
// mounted), the track is opened by its name, and still nothing but a regular file is.
TEST_F(WavTest, TheShippedTrackLoadsWithoutProc)
{
    const std::string report = reportWithoutProc([] { return loaded(shippedTrack); });
    if (report == noPrivateMounts)
        GTEST_SKIP() << "no mount namespace of the test's own on this machine";
    EXPECT_EQ(report, std::to_string(AUDIO_OK) + " 1814400");
}

TEST_F(WavTest, WithoutProcNothingButARegularFileIsOpened)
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

// The file is opened as the user the game runs as, whom its mode may refuse (unlike root, whom
// the tests run as): a file that user may not read reads as missing, one they may read loads.
TEST_F(WavTest, AFileTheUserMayNotReadReadsAsMissing)
{
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string path = dir + "/track.ogg";
    ASSERT_TRUE(writeOgg(path, toneFrames(2, 44100, 3000, 0.5f), 2, 44100));
    struct Case {
        mode_t mode;
        int result;
        size_t frames;
    };
    const Case cases[] = { { 0644, AUDIO_OK, 3000 }, { 0200, AUDIO_FILE_NOT_FOUND, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const std::string report = reportFromChild(
            [&] {
                Wav wav;
                const int result = wav.load(path.c_str());
                return std::to_string(result) + " "
                    + std::to_string(wav.empty() ? 0 : wav.data()->frameCount());
            },
            ChildUser::nobody);
        EXPECT_EQ(report, std::to_string(c.result) + " " + std::to_string(c.frames));
    }
}

// A file cut off mid-stream plays the part before the cut rather than nothing: every whole
// page before the cut, exactly as the whole file begins. (The page the cut runs through fails
// its checksum and is lost, so the track spans several pages.)
TEST_F(WavTest, ATruncatedFileKeepsWhatDecodes)
{
    const size_t frames = 44100 * 5;
    const std::string good = dir + "/good.ogg";
    ASSERT_TRUE(writeOgg(good, toneFrames(2, 44100, frames, 0.5f), 2, 44100));
    const std::string bytes = readBytes(good);
    ASSERT_GE(oggPages(bytes).size(), 5u);
    const std::string path = dir + "/cut.ogg";
    writeBytes(path, bytes.substr(0, bytes.size() * 3 / 4));

    Wav whole, cut;
    ASSERT_EQ(whole.load(good.c_str()), AUDIO_OK);
    EXPECT_EQ(cut.load(path.c_str()), AUDIO_OK);
    ASSERT_FALSE(cut.empty());
    const std::vector<float>& kept = cut.data()->frames;
    EXPECT_GT(cut.data()->frameCount(), frames / 2);
    EXPECT_LT(cut.data()->frameCount(), frames);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), whole.data()->frames.begin()));
}

// Header fields of the fixtures below, by their place in the first pages: the identification
// header alone on the first page, the comment header opening the second, and where the stream
// ends in the granule position of the last page (where it starts is told by the first page of
// sound, when that is not the last).
constexpr size_t rateInIdentification = 12;
constexpr size_t vendorLengthInComment = 7;
constexpr size_t granuleInPageHeader = 6;

void setRate(std::string& bytes, uint32_t rate)
{
    const OggPage first = oggPages(bytes).front();
    putLittleEndian(bytes, first.body() + rateInIdentification, rate, 4);
    resealPage(bytes, first);
}

void setDeclaredLength(std::string& bytes, uint64_t frames)
{
    const OggPage last = oggPages(bytes).back();
    putLittleEndian(bytes, last.offset + granuleInPageHeader, frames, 8);
    resealPage(bytes, last);
}

void setVendorLength(std::string& bytes, uint32_t length)
{
    const OggPage second = oggPages(bytes).at(1);
    putLittleEndian(bytes, second.body() + vendorLengthInComment, length, 4);
    resealPage(bytes, second);
}

// Bytes after the last page that are no page, more than a page can hold, so that the last page
// is not within a page's length of the end.
std::string bytesThatAreNoPage()
{
    std::mt19937 random(70000);
    std::string bytes(70000, '\0');
    for (char& b : bytes)
        b = char(random());
    return bytes;
}

// What a file can make the game hold is capped in samples, whatever its rate. A short fixture
// declaring a length in its last page shows how the declaration is taken: over the cap the file
// loads empty before a frame is decoded (decoded, the fixture is eight seconds), wherever the
// last page lies; within it, the declaration decides only what is reserved, and the frames
// decoded are what loads (the end a stream declares trims its last block, or does not), in room
// that the loaded frames use at least half of: what they leave of a larger declaration is given
// back. The fixture's first page of sound is not its last, so the stream starts at 0 whatever
// the last page declares.
TEST_F(WavTest, WhatAFileDeclaresIsCappedInSamples)
{
    const size_t frames = 64000;
    // The long block of the encoder at 8 kHz.
    const double lastBlock = 512;
    const std::string path = dir + "/tone.ogg";
    ASSERT_TRUE(writeOgg(path, toneFrames(2, 8000, frames, 0.5f), 2, 8000));
    const std::string stereo = readBytes(path);
    ASSERT_EQ(stereo.substr(oggPages(stereo)[1].body(), 7), "\x03vorbis");
    ASSERT_TRUE(writeOgg(path, toneFrames(1, 8000, frames, 0.5f), 1, 8000));
    const std::string mono = readBytes(path);
    // The two pages of headers, then more than one page of sound.
    ASSERT_GE(oggPages(stereo).size(), 4u);
    ASSERT_GE(oggPages(mono).size(), 4u);

    auto declaring
        = [](uint64_t length) { return [length](std::string& b) { setDeclaredLength(b, length); }; };
    auto rate = [](uint32_t rate) { return [rate](std::string& b) { setRate(b, rate); }; };
    struct Case {
        const char* name;
        const std::string& bytes;
        std::function<void(std::string&)> edit;
        bool loads;
    };
    const Case cases[] = {
        { "stereo declaring the cap", stereo, declaring(capStereoFrames), true },
        { "stereo declaring a frame more", stereo, declaring(capStereoFrames + 1), false },
        // Taken at its word, this small file would be an allocation of 0.9 GB.
        { "declaring ten minutes at 192 kHz", stereo,
            [](std::string& b) {
                setRate(b, 192000);
                setDeclaredLength(b, 10 * 60 * 192000);
            },
            false },
        { "declaring a frame more, then bytes that are no page", stereo,
            [](std::string& b) {
                setDeclaredLength(b, capStereoFrames + 1);
                b += bytesThatAreNoPage();
            },
            false },
        { "declaring a few frames", stereo, declaring(100), true },
        { "mono declaring the cap", mono, declaring(capSamples), true },
        { "mono declaring a frame more", mono, declaring(capSamples + 1), false },
        { "the highest rate", stereo, rate(192000), true },
        { "a higher rate", stereo, rate(192001), false },
        // Eighteen hours long, but the frames are few.
        { "a frame a second", stereo, rate(1), true },
        // Taken at its word, this vendor string would be an allocation of 2 GB.
        { "a comment header asking for 2 GB", stereo, [](std::string& b) { setVendorLength(b, 0x7ffffff0); },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = c.bytes;
        c.edit(edited);
        const std::string editedPath = dir + "/edited.ogg";
        writeBytes(editedPath, edited);
        Wav wav;
        EXPECT_EQ(wav.load(editedPath.c_str()), c.loads ? AUDIO_OK : AUDIO_FILE_LOAD_FAILED);
        EXPECT_EQ(wav.empty(), !c.loads);
        if (c.loads && !wav.empty()) {
            EXPECT_NEAR(double(wav.data()->frameCount()), double(frames), lastBlock);
            EXPECT_LT(wav.data()->frames.capacity(), 2 * wav.data()->frames.size());
        }
    }

    const std::string surround = dir + "/surround.ogg";
    ASSERT_TRUE(writeOgg(surround, toneFrames(3, 8000, frames, 0.5f), 3, 8000));
    Wav wav;
    EXPECT_EQ(wav.load(surround.c_str()), AUDIO_FILE_LOAD_FAILED);
    EXPECT_TRUE(wav.empty());
}

// The resident memory of this process, in KB.
long residentKB()
{
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Its address space, in bytes.
long addressSpace()
{
    std::ifstream in("/proc/self/statm");
    long size = 0;
    in >> size;
    return size * sysconf(_SC_PAGESIZE);
}

// The bytes this thread has read, by read or pread, so far; -1 when the kernel does not keep
// count.
long long bytesReadSoFar()
{
    std::ifstream in("/proc/thread-self/io");
    std::string field;
    long long value = 0;
    while (in >> field >> value)
        if (field == "rchar:")
            return value;
    return -1;
}

// What a load in a child process of its own gave: its result, the frames it loaded, and how far
// it raised the child's peak resident memory (KB) above what the child held before it. The
// report of a load that threw, or of a child that did not end normally, is kept to say so.
struct ChildLoad {
    int result = -1;
    size_t frames = 0;
    long peakGrowthKB = 0;
    std::string report;
};

ChildLoad loadInChild(
    const std::string& path, const std::function<void()>& before = [] {})
{
    ChildLoad load;
    load.report = reportFromChild([&]() -> std::string {
        before();
        const long resident = residentKB();
        Wav wav;
        int result;
        // In the game, an exception out of the load would end it; here it would run on into
        // the test framework's handler, in the child.
        try {
            result = wav.load(path.c_str());
        } catch (...) {
            return "<the load threw>";
        }
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        return std::to_string(result) + " " + std::to_string(wav.empty() ? 0 : wav.data()->frameCount()) + " "
            + std::to_string(usage.ru_maxrss - resident);
    });
    std::istringstream in(load.report);
    if (!(in >> load.result >> load.frames >> load.peakGrowthKB))
        load.result = -1;
    return load;
}

// Long silent files made at test time. Ten minutes of 48 kHz stereo loads, two blocks more do
// not; ten minutes of 192 kHz stereo, which once took 0.9 GB to load (1.8 GB with bytes after
// its last page), loads empty. Whatever a file declares, loading it costs little more
// than the cap's 230 MB: the frames go into room reserved once for what the file declares, or
// for what it decodes to when it declares less, and a file over the cap is turned away at its
// declaration, or counted rather than kept as it decodes.
TEST_F(WavTest, LongFilesLoadWithinTheCapsMemory)
{
    constexpr long peakBoundKB = 300 * 1000 * 1000 / 1024;
    // The long block of the encoder at 48 kHz: what a declared end may trim.
    const size_t lastBlock = 2048;
    const std::string atCap = dir + "/at cap.ogg";
    const std::string overCap = dir + "/over cap.ogg";
    const std::string highRate = dir + "/high rate.ogg";
    ASSERT_TRUE(writeSilentOgg(atCap, 2, 48000, capStereoFrames));
    ASSERT_TRUE(writeSilentOgg(overCap, 2, 48000, capStereoFrames + 2 * lastBlock));
    ASSERT_TRUE(writeSilentOgg(highRate, 2, 192000, 10 * 60 * 192000));
    const std::function<void(std::string&)> asMade = [](std::string&) {};
    const std::function<void(std::string&)> declaringFew = [](std::string& b) { setDeclaredLength(b, 100); };
    const std::function<void(std::string&)> thenNoPage = [](std::string& b) { b += bytesThatAreNoPage(); };

    struct Case {
        const char* name;
        const std::string& path;
        const std::function<void(std::string&)>& edit;
        // What loads, 0 for nothing; a declared end before the real one trims up to a block.
        size_t frames;
    };
    const Case cases[] = {
        { "ten minutes at 48 kHz", atCap, asMade, capStereoFrames },
        { "ten minutes at 48 kHz declaring a few frames", atCap, declaringFew, capStereoFrames },
        { "ten minutes at 48 kHz, then bytes that are no page", atCap, thenNoPage, capStereoFrames },
        { "two blocks more", overCap, asMade, 0 },
        { "two blocks more declaring a few frames", overCap, declaringFew, 0 },
        { "ten minutes at 192 kHz", highRate, asMade, 0 },
        { "ten minutes at 192 kHz declaring a few frames", highRate, declaringFew, 0 },
        { "ten minutes at 192 kHz, then bytes that are no page", highRate, thenNoPage, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = readBytes(c.path);
        c.edit(bytes);
        const std::string path = dir + "/edited.ogg";
        writeBytes(path, bytes);
        const ChildLoad load = loadInChild(path);
        ASSERT_EQ(load.result, c.frames ? AUDIO_OK : AUDIO_FILE_LOAD_FAILED) << load.report;
        EXPECT_LE(load.frames, c.frames);
        EXPECT_GT(load.frames + lastBlock, c.frames);
        EXPECT_LT(load.peakGrowthKB, peakBoundKB);
    }
}

// An allocation that fails leaves the sample empty and the game going. The loads run under a
// limit on address space that leaves room for decoding but not for the largest track: two
// seconds of silence at 192 kHz, 5 KB, declaring ten minutes (which once asked for 0.9 GB, and
// ended the game), the same declaring the whole cap, and declaring its own length, which loads.
// It has two pages of sound, so that the last does not also tell where the stream starts.
TEST_F(WavTest, AnAllocationThatFailsLeavesItEmpty)
{
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    // AddressSanitizer reserves terabytes of address space for its own bookkeeping, and ends
    // the process with a report, rather than failing the allocation, when one goes over a limit.
    GTEST_SKIP() << "a limit on address space does not work under AddressSanitizer";
#endif
    constexpr long roomBytes = 128L * 1024 * 1024;
    const size_t frames = 400000;
    const std::string path = dir + "/seconds.ogg";
    ASSERT_TRUE(writeSilentOgg(path, 2, 192000, frames));
    const std::string bytes = readBytes(path);
    ASSERT_EQ(oggPages(bytes).size(), 4u);

    struct Case {
        const char* name;
        uint64_t declared;
        size_t frames;
    };
    const Case cases[] = {
        { "declaring ten minutes", 10 * 60 * 192000, 0 },
        { "declaring the cap", capStereoFrames, 0 },
        { "declaring its length", frames, frames },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = bytes;
        setDeclaredLength(edited, c.declared);
        writeBytes(path, edited);
        const ChildLoad load = loadInChild(path, [&] {
            const rlimit limit = { rlim_t(addressSpace() + roomBytes), rlim_t(addressSpace() + roomBytes) };
            setrlimit(RLIMIT_AS, &limit);
        });
        ASSERT_EQ(load.result, c.frames ? AUDIO_OK : AUDIO_FILE_LOAD_FAILED) << load.report;
        EXPECT_EQ(load.frames, c.frames);
    }
}

// The frames are stored in room reserved once, never grown: a vector grows by copying itself
// into room twice as large, holding both copies meanwhile, which at the end is at least half as
// much again as the track. Two minutes of silence at 48 kHz stereo load under a limit on address
// space that leaves room for a quarter more than their frames, both as made and declaring a few
// frames (so that they are counted first, then decoded into room for what they hold).
TEST_F(WavTest, ALongTrackIsStoredInRoomReservedOnce)
{
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    GTEST_SKIP() << "a limit on address space does not work under AddressSanitizer";
#endif
    const size_t frames = 2 * 60 * 48000;
    const long roomBytes = long(frames * 2 * sizeof(float)) * 5 / 4;
    // The long block of the encoder at 48 kHz: what a declared end may trim.
    const size_t lastBlock = 2048;
    const std::string path = dir + "/long.ogg";
    ASSERT_TRUE(writeSilentOgg(path, 2, 48000, frames));
    const std::string bytes = readBytes(path);
    for (const bool declaringFew : { false, true }) {
        SCOPED_TRACE(declaringFew ? "declaring a few frames" : "as made");
        std::string edited = bytes;
        if (declaringFew)
            setDeclaredLength(edited, 100);
        writeBytes(path, edited);
        const ChildLoad load = loadInChild(path, [&] {
            const rlimit limit = { rlim_t(addressSpace() + roomBytes), rlim_t(addressSpace() + roomBytes) };
            setrlimit(RLIMIT_AS, &limit);
        });
        ASSERT_EQ(load.result, AUDIO_OK) << load.report;
        EXPECT_LE(load.frames, frames);
        EXPECT_GT(load.frames + lastBlock, frames);
    }
}

// Streams joined one after another play as one track when they share a format; a chain whose
// links differ in channels or rate would need converting, and does not load.
TEST_F(WavTest, AChainPlaysAsOneTrackWhenItsLinksAgree)
{
    const std::string first = dir + "/first.ogg";
    const std::string second = dir + "/second.ogg";
    ASSERT_TRUE(writeOgg(first, toneFrames(2, 44100, 3000, 0.5f), 2, 44100, 1));
    ASSERT_TRUE(writeOgg(second, toneFrames(2, 44100, 2000, 0.3f), 2, 44100, 2));
    Wav a, b;
    ASSERT_EQ(a.load(first.c_str()), AUDIO_OK);
    ASSERT_EQ(b.load(second.c_str()), AUDIO_OK);
    const std::string chain = dir + "/chain.ogg";
    writeBytes(chain, readBytes(first) + readBytes(second));

    Wav wav;
    ASSERT_EQ(wav.load(chain.c_str()), AUDIO_OK);
    std::vector<float> expected = a.data()->frames;
    expected.insert(expected.end(), b.data()->frames.begin(), b.data()->frames.end());
    EXPECT_EQ(wav.data()->frames, expected);

    const Format others[] = {{1, 44100, 2000}, {2, 22050, 2000}};
    for (const Format& other : others) {
        SCOPED_TRACE(std::to_string(other.channels) + " channels at " + std::to_string(other.sampleRate));
        ASSERT_TRUE(writeOgg(second, toneFrames(other.channels, other.sampleRate, other.frames, 0.3f),
                             other.channels, other.sampleRate, 2));
        writeBytes(chain, readBytes(first) + readBytes(second));
        EXPECT_EQ(wav.load(chain.c_str()), AUDIO_FILE_LOAD_FAILED);
        EXPECT_TRUE(wav.empty());
    }
}

// Valid files of more than one stream each load exactly their frames: chains (with a link of
// no sound, or two links that share a serial number), a stream multiplexed with one that is not
// sound and whose positions lie far beyond the cap (begun before the sound, after it, or in the
// second link), a stream whose last page gives no position, and streams joined part way, whose
// positions start at 30,000,000. How often each is decoded shows in what the load reads: the
// whole file once to find the length it declares, then again for each decode, which is once
// when the file declares what it holds and twice when it holds more.
TEST_F(WavTest, ValidFilesOfSeveralStreamsLoadExactlyTheirFrames)
{
    if (bytesReadSoFar() < 0)
        GTEST_SKIP() << "the kernel does not count what a thread reads";
    const std::string path = dir + "/file.ogg";
    auto tone = [&](size_t frames, int serial) {
        writeOgg(path, toneFrames(2, 8000, frames, 0.4f), 2, 8000, serial);
        return readBytes(path);
    };
    const std::string first = tone(4000, 1);
    const std::string second = tone(3000, 2);
    const std::string third = tone(2000, 3);
    const std::string silent = tone(0, 4);
    const std::string secondAsFirst = tone(3000, 1);
    // Three seconds on two pages of sound, so that the last page alone does not tell where the
    // stream starts.
    const size_t joinedFrames = 24000;
    std::string joined = tone(joinedFrames, 5);
    ASSERT_GE(oggPages(joined).size(), 4u);
    std::string unended = joined;
    setDeclaredLength(unended, ~uint64_t(0));
    ASSERT_GT(framesTheDecoderGives(unended), joinedFrames);
    startLater(joined, 30000000);
    const std::vector<std::string> text
        = otherStreamPages(9, { int64_t(1) << 40, int64_t(1) << 41, int64_t(1) << 42 });

    struct Case {
        const char* name;
        std::string bytes;
        size_t frames;
        int decodes;
    };
    const Case cases[] = {
        { "a chain of three links", first + second + third, 9000, 1 },
        { "a link of no sound between two", first + silent + third, 6000, 1 },
        // The decoder takes the second link for the first going on, and plays the overlap of
        // their blocks as well; the last page declares only where the second ends.
        { "two links sharing a serial number", first + secondAsFirst,
            framesTheDecoderGives(first + secondAsFirst), 2 },
        { "another stream begun before the sound", multiplexed(first, text, true), 4000, 1 },
        { "another stream begun after the sound", multiplexed(first, text, false), 4000, 1 },
        { "a second link that begins with another stream", first + multiplexed(second, text, true), 7000, 1 },
        // Its last block then plays whole.
        { "no position on the last page", unended, framesTheDecoderGives(unended), 2 },
        { "positions from 30,000,000", joined, joinedFrames, 1 },
        { "a second link with positions from 30,000,000", first + joined, 4000 + joinedFrames, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        Wav wav;
        const long long before = bytesReadSoFar();
        EXPECT_EQ(wav.load(path.c_str()), AUDIO_OK);
        if (wav.empty())
            continue;
        const double wholeReads = double(bytesReadSoFar() - before) / double(c.bytes.size());
        EXPECT_EQ(wav.data()->frameCount(), c.frames);
        EXPECT_EQ(std::lround(wholeReads), 1 + c.decodes) << wholeReads << " reads of the whole file";
    }
}

// A file that does not load is turned away having read little of it, however long: a gigabyte
// that is no Ogg (zeros, or junk in which no page begins), and one whose first link declares
// more frames than the cap holds samples before a second link begins. The files are sparse, so
// that they are made in a moment.
TEST_F(WavTest, AFileTurnedAwayIsNotReadWhole)
{
    if (bytesReadSoFar() < 0)
        GTEST_SKIP() << "the kernel does not count what a thread reads";
    constexpr off_t fileBytes = off_t(1) << 30;
    constexpr long long readBound = 1 << 20;
    const std::string path = dir + "/large.ogg";
    ASSERT_TRUE(writeOgg(path, toneFrames(2, 8000, 24000, 0.4f), 2, 8000, 1));
    std::string overCap = readBytes(path);
    // Two pages of sound, so that the stream starts at 0 whatever its last page declares.
    ASSERT_GE(oggPages(overCap).size(), 4u);
    setDeclaredLength(overCap, capSamples + 1);
    ASSERT_TRUE(writeOgg(path, toneFrames(2, 8000, 4000, 0.4f), 2, 8000, 2));
    overCap += readBytes(path);
    const std::string junk = bytesThatAreNoPage();
    ASSERT_EQ(junk.find("OggS"), std::string::npos);

    struct Case {
        const char* name;
        const std::string& start;
    };
    const std::string nothing;
    const Case cases[] = {
        { "zeros", nothing },
        { "junk", junk },
        { "a link declaring more than the cap, then another", overCap },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.start);
        ASSERT_EQ(truncate(path.c_str(), fileBytes), 0);
        Wav wav;
        const long long before = bytesReadSoFar();
        EXPECT_EQ(wav.load(path.c_str()), AUDIO_FILE_LOAD_FAILED);
        EXPECT_LT(bytesReadSoFar() - before, readBound);
    }
}

// Damaged copies of a short track, made with a fixed seed: flipped bytes (some with the page
// checksums set again, so that the damage reaches the decoder instead of the page being
// dropped), overwritten header fields, cuts, lost or repeated pages, and chains. Each one
// loads or loads empty, and what loads is a sample the mixer can play. In the sanitizer build a
// bad read, undefined behaviour or a leak on any of these ends the run with a report.
TEST_F(WavTest, DamagedFilesLoadOrLoadEmpty)
{
    const std::string path = dir + "/track.ogg";
    std::vector<float> music = toneFrames(2, 44100, 22050, 0.4f);
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    for (float& v : music)
        v += noise(random);
    ASSERT_TRUE(writeOgg(path, music, 2, 44100, 1));
    const std::string track = readBytes(path);
    ASSERT_TRUE(writeOgg(path, toneFrames(1, 22050, 5000, 0.4f), 1, 22050, 2));
    const std::string other = readBytes(path);
    const std::vector<OggPage> pages = oggPages(track);
    ASSERT_GE(pages.size(), 4u);
    // The identification, comment and setup headers, where one wrong field changes everything.
    const size_t headersEnd = pages[2].offset;

    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto flipBytes = [&](std::string& bytes, size_t from, size_t to) {
        for (size_t n = 1 + below(8); n > 0; --n)
            bytes[from + below(to - from)] ^= char(1 + below(255));
    };
    auto resealAll = [](std::string& bytes) {
        for (const OggPage& page : oggPages(bytes))
            resealPage(bytes, page);
    };
    auto pageBytes = [&](const OggPage& page) { return track.substr(page.offset, page.end() - page.offset); };

    const int mutants = 300;
    const int kinds = 7;
    int loaded = 0;
    for (int i = 0; i < mutants; ++i) {
        std::string bytes = track;
        switch (i % kinds) {
        case 0:
            flipBytes(bytes, 0, bytes.size());
            break;
        case 1:
            flipBytes(bytes, headersEnd, bytes.size());
            resealAll(bytes);
            break;
        case 2:
            flipBytes(bytes, 0, headersEnd);
            resealAll(bytes);
            break;
        case 3:
            bytes.resize(below(bytes.size()));
            break;
        case 4: {
            const OggPage& page = pages[below(pages.size())];
            bytes.erase(page.offset, page.end() - page.offset);
            break;
        }
        case 5: {
            const OggPage& page = pages[below(pages.size())];
            bytes.insert(pages[below(pages.size())].offset, pageBytes(page));
            break;
        }
        case 6:
            bytes += below(2) ? other : track;
            flipBytes(bytes, 0, bytes.size());
            resealAll(bytes);
            break;
        }
        SCOPED_TRACE("mutant " + std::to_string(i));
        writeBytes(path, bytes);
        Wav wav;
        const int result = wav.load(path.c_str());
        ASSERT_EQ(result == AUDIO_OK, !wav.empty());
        if (result != AUDIO_OK) {
            ASSERT_EQ(result, AUDIO_FILE_LOAD_FAILED);
            continue;
        }
        ++loaded;
        const SampleData& data = *wav.data();
        ASSERT_GE(data.channels, 1u);
        ASSERT_LE(data.channels, 2u);
        ASSERT_GE(data.sampleRate, 1u);
        ASSERT_LE(data.sampleRate, 192000u);
        ASSERT_EQ(data.frames.size() % data.channels, 0u);
        ASSERT_GT(data.frameCount(), 0u);
        ASSERT_LE(data.frames.size(), capSamples);
        ASSERT_TRUE(std::all_of(data.frames.begin(), data.frames.end(), [](float v) { return std::isfinite(v); }));
    }
    // Most damage past the headers leaves something to play; the mutants are not all refused
    // at the door.
    EXPECT_GT(loaded, mutants / 4);
}

}  // namespace
