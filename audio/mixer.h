#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/wav.h"

// Sums the playing voices into interleaved float frames for the device. Every operation
// locks, so the main thread may start or change voices while the engine's thread mixes.
class Mixer final {
public:
    // Voices playing at once; the game needs one, a few spare cost nothing.
    static constexpr size_t maxVoices = 16;

    // The output the mix is made for. Stops every voice.
    void setFormat(unsigned sampleRate, unsigned channels, bool roundoff);

    // Starts a voice of the sample; a negative volume means the sample's own. Pan runs from
    // -1 (left only) over 0 (both at full volume) to 1 (right only). 0 when nothing could be
    // started: an empty sample, no free voice, or no output format set.
    unsigned play(const Wav& wav, float volume, float pan, bool paused);
    // A looping voice starts over at its end instead of ending. Unknown handles are ignored.
    void setLooping(unsigned handle, bool looping);
    unsigned activeVoiceCount() const;
    void stopAll();

    // Fills frames x channels values, each in [-1, 1]. Ended voices are let go here.
    void mix(float* out, size_t frames);

private:
    struct Voice {
        std::shared_ptr<const SampleData> sample;
        unsigned handle = 0;
        float leftGain = 0;
        float rightGain = 0;
        // Source frames advanced per output frame: the resampling ratio.
        double step = 1;
        size_t position = 0;
        double fraction = 0;
        bool looping = false;
        bool paused = false;
    };

    void mixVoice(Voice& voice, float* out, size_t frames);
    Voice* find(unsigned handle);

    mutable std::mutex lock;
    std::array<Voice, maxVoices> voices;
    unsigned outputRate = 0;
    unsigned outputChannels = 0;
    bool softClip = false;
    unsigned lastHandle = 0;
};

// Float frames in [-1, 1] to signed 16-bit, rounded to nearest; 1.0 clamps to the largest
// value. Scaled by 32768 so that a 16-bit sample decoded to float comes back unchanged.
void floatToS16(const float* in, int16_t* out, size_t count);

// The clipping curve of CLIP_ROUNDOFF: unchanged up to roundoffKnee, then bending smoothly
// (value and slope continuous) towards 1, which only a huge value reaches. A loud peak is rounded off
// instead of being cut flat, which is what makes hard clipping crackle.
float roundoff(float value);
constexpr float roundoffKnee = 0.75f;
