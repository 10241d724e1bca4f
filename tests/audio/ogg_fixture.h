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
bool writeOgg(const std::string& path, const std::vector<float>& frames, unsigned channels,
              unsigned sampleRate);

// A fresh empty folder below the system's temporary folder.
std::string makeTempDir();

// Writes bytes to a file as they are.
void writeBytes(const std::string& path, const std::string& bytes);

// The track as the engine hands it to a 16-bit device at its own rate and full volume.
std::vector<int16_t> expectedOutput(const SampleData& track);

// Where in a capture of interleaved 16-bit frames the track starts playing, looping sample
// for sample from there to the end of the capture, which must hold at least `loops` whole
// repetitions. -1 when it does not.
long findLoopingTrack(const std::vector<int16_t>& capture, const std::vector<int16_t>& track, unsigned loops);
