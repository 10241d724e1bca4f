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
    // Decodes the whole file, replacing what was loaded before. On failure (missing file, not
    // Ogg Vorbis, more than two channels) the sample is left empty, and playing it is silence.
    int load(const char* path);

    // Null while empty.
    std::shared_ptr<const SampleData> data() const { return samples; }
    bool empty() const { return !samples; }

    // The volume a voice of this sample plays at when play is given a negative volume.
    float volume = 1.0f;

private:
    std::shared_ptr<const SampleData> samples;
};
