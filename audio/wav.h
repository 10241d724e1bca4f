#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Decoded audio: interleaved float frames in [-1, 1] at the rate they were recorded at.
// Immutable once built; voices share it, so a sample replaced or destroyed while it plays
// cannot pull the frames from under the mixer.
struct SampleData {
    std::vector<float> frames;
    unsigned channels = 0;
    unsigned sampleRate = 0;

    size_t frameCount() const { return channels ? frames.size() / channels : 0; }
};

// An in-memory sample: a whole Ogg Vorbis file decoded at load, not streamed while it plays.
class Wav final {
public:
    // Decodes the whole file, replacing what was loaded before. On failure the sample is left
    // empty, and playing it is silence: no regular file at the path (missing, unreadable, or a
    // FIFO, device or folder, none of which is opened), not Ogg Vorbis, more than two channels,
    // a rate above 192 kHz, more samples declared or decoded than ten minutes of 48 kHz stereo
    // hold (57.6 million, whatever the rate), a chain of streams whose formats differ, or
    // memory that cannot be had. A file cut or damaged part way keeps what decodes before the
    // damage.
    int load(const char* path);

    // Null while empty.
    std::shared_ptr<const SampleData> data() const { return samples; }
    bool empty() const { return !samples; }

    // The volume a voice of this sample plays at when play is given a negative volume.
    float volume = 1.0f;

private:
    std::shared_ptr<const SampleData> samples;
};
