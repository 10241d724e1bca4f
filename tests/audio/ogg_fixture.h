#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/wav.h"

// Small Ogg Vorbis files made on the spot with libvorbisenc, so the tests need no shipped audio.

// Interleaved frames of a sine per channel (the right channel a fifth above the left, so the
// two cannot be mixed up), at the given amplitude.
std::vector<float> toneFrames(unsigned channels, unsigned sampleRate, size_t frames, float amplitude);

// Encodes interleaved float frames to an Ogg Vorbis file. False when it cannot be written.
// Files joined into a chain need serial numbers that differ.
bool writeOgg(const std::string& path, const std::vector<float>& frames, unsigned channels,
              unsigned sampleRate, int serial = 1);

// Silence that decodes to exactly `frames` frames, made in a moment however long it plays:
// silence packs into pages that are all alike, so a short encoding has one of its middle pages
// repeated, each copy numbered and timed as the page after the one before. False when it
// cannot be made.
bool writeSilentOgg(const std::string& path, unsigned channels, unsigned sampleRate, size_t frames);

// The pages of a logical stream that is not sound, such as one of text multiplexed with the
// sound: a packet to a page, the first page beginning the stream and the last ending it, each
// at the given granule position.
std::vector<std::string> otherStreamPages(int serial, const std::vector<int64_t>& granules);

// A Vorbis file with another stream multiplexed into it: the other stream's first page just
// before the Vorbis stream's first (`otherFirst`) or just after it, then each of its later
// pages after one of the Vorbis stream's pages of sound in turn, and the rest at the end.
std::string multiplexed(const std::string& vorbis, const std::vector<std::string>& other, bool otherFirst);

// Moves the granule position of every page of sound of a one-stream file (every page after
// the two of headers, save those on which no packet ends) on by `frames`, as in a stream
// recorded from part way through.
void startLater(std::string& bytes, uint64_t frames);

// The frames libvorbisfile decodes from the bytes read straight through, as a stream.
size_t framesTheDecoderGives(const std::string& bytes);

// A fresh empty folder below the system's temporary folder.
std::string makeTempDir();

// Writes bytes to a file as they are, and reads them back (empty when it cannot).
void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);

// Where one Ogg page lies in a file's bytes: its header (with the segment table) and its body.
struct OggPage {
    size_t offset = 0;
    size_t headerSize = 0;
    size_t bodySize = 0;

    size_t body() const { return offset + headerSize; }
    size_t end() const { return offset + headerSize + bodySize; }
};

// The whole pages of an Ogg file in order; a cut-off page at the end is left out.
std::vector<OggPage> oggPages(const std::string& bytes);

// Writes `size` bytes of `value`, least significant first, over the bytes at `at`.
void putLittleEndian(std::string& bytes, size_t at, uint64_t value, size_t size);

// Sets the checksum of a page again after its bytes were changed, so that a reader takes the
// change to the codec instead of dropping the page.
void resealPage(std::string& bytes, const OggPage& page);

// The track as the engine hands it to a 16-bit device at its own rate and full volume.
std::vector<int16_t> expectedOutput(const SampleData& track);

// Where in a capture of interleaved 16-bit frames the track starts playing, looping sample
// for sample from there to the end of the capture, which must hold at least `loops` whole
// repetitions. -1 when it does not.
long findLoopingTrack(const std::vector<int16_t>& capture, const std::vector<int16_t>& track, unsigned loops);
