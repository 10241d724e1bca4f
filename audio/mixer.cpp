/*
 * Mixes the playing voices of decoded samples into interleaved float blocks for the device. Play
 * claims a free slot in the fixed voice array, and mix sums each unpaused voice with linear
 * resampling and its pan gains, then limits every value by the roundoff curve or a hard clamp.
 * Every public method takes the one lock, so voices and format change only between blocks. Find
 * and mixVoice rely on their callers holding that lock.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

void Mixer::setFormat(unsigned sampleRate, unsigned channels, bool roundoff)
{
    std::lock_guard<std::mutex> guard(lock);
    // Every voice is dropped, since its step was computed for the old output rate.
    for (Voice& voice : voices)
        voice = Voice();
    outputRate = sampleRate;
    outputChannels = channels;
    softClip = roundoff;
}

unsigned Mixer::play(const Wav& wav, float volume, float pan, bool paused)
{
    std::shared_ptr<const SampleData> sample = wav.data();
    if (!sample || sample->frameCount() == 0)
        return 0;
    if (volume < 0)
        volume = wav.volume;
    pan = std::clamp(pan, -1.0f, 1.0f);

    std::lock_guard<std::mutex> guard(lock);
    // A stopped engine sets a zero format, so nothing starts there, and the step below never
    // divides by zero.
    if (outputRate == 0 || outputChannels == 0)
        return 0;
    auto slot = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.sample; });
    if (slot == voices.end())
        return 0;
    // Handles are never 0 and are not reused soon, so a stale handle finds nothing.
    if (++lastHandle == 0)
        ++lastHandle;
    Voice voice;
    voice.sample = std::move(sample);
    voice.handle = lastHandle;
    // For example, pan 0.5 at volume 1 gives left 0.5 and right 1, and pan -1 gives left 1 and
    // right 0.
    voice.leftGain = volume * (1 - std::max(pan, 0.0f));
    voice.rightGain = volume * (1 + std::min(pan, 0.0f));
    // For example, a 22050 Hz sample on 44100 Hz output steps 0.5, so each source frame sounds
    // twice, the second time halfway to the next.
    voice.step = double(voice.sample->sampleRate) / outputRate;
    voice.paused = paused;
    *slot = std::move(voice);
    return lastHandle;
}

Mixer::Voice* Mixer::find(unsigned handle)
{
    // Play returns 0 on failure, and a freed slot keeps handle 0, so 0 never matches.
    if (handle == 0)
        return nullptr;
    for (Voice& voice : voices)
        if (voice.sample && voice.handle == handle)
            return &voice;
    return nullptr;
}

void Mixer::setLooping(unsigned handle, bool looping)
{
    std::lock_guard<std::mutex> guard(lock);
    if (Voice* voice = find(handle))
        voice->looping = looping;
}

unsigned Mixer::activeVoiceCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return unsigned(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return bool(v.sample); }));
}

void Mixer::stopAll()
{
    std::lock_guard<std::mutex> guard(lock);
    for (Voice& voice : voices)
        voice = Voice();
}

void Mixer::mix(float* out, size_t frames)
{
    std::lock_guard<std::mutex> guard(lock);
    // The block starts silent because the voices add into it.
    std::fill(out, out + frames * outputChannels, 0.0f);
    for (Voice& voice : voices)
        if (voice.sample && !voice.paused)
            mixVoice(voice, out, frames);
    const size_t count = frames * outputChannels;
    if (softClip)
        for (size_t i = 0; i < count; ++i)
            out[i] = roundoff(out[i]);
    else
        for (size_t i = 0; i < count; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::mixVoice(Voice& voice, float* out, size_t frames)
{
    const SampleData& sample = *voice.sample;
    const float* data = sample.frames.data();
    const size_t length = sample.frameCount();
    const unsigned channels = sample.channels;
    // Mono feeds both sides.
    const unsigned right = channels > 1 ? 1 : 0;

    for (size_t i = 0; i < frames; ++i) {
        // Linear interpolation towards the next frame: across the loop point that is the
        // first frame, so a loop has no seam; at the end of a one-shot it is silence. At equal
        // rates the fraction stays 0 and the frames pass through exactly.
        const float* now = data + voice.position * channels;
        size_t nextPosition = voice.position + 1;
        const float* next = nextPosition < length ? now + channels : (voice.looping ? data : nullptr);
        const float t = float(voice.fraction);
        float left = now[0];
        // For a mono sample, right is 0, so both sides read the same value.
        float rightValue = now[right];
        if (t != 0) {
            left += ((next ? next[0] : 0.0f) - left) * t;
            rightValue += ((next ? next[right] : 0.0f) - rightValue) * t;
        }
        left *= voice.leftGain;
        rightValue *= voice.rightGain;
        if (outputChannels == 1) {
            // Mono output hears the average of both sides.
            out[i] += (left + rightValue) * 0.5f;
        } else {
            out[i * outputChannels] += left;
            out[i * outputChannels + 1] += rightValue;
        }

        voice.fraction += voice.step;
        const double whole = std::floor(voice.fraction);
        voice.fraction -= whole;
        // Only the fraction is kept. For example, step 1.5 from fraction 0.5 reaches 2.0, so the
        // position advances 2 and the fraction returns to 0.
        voice.position += size_t(whole);
        if (voice.position >= length) {
            if (!voice.looping) {
                // Resetting frees the slot, which is how an ended voice is let go.
                voice = Voice();
                return;
            }
            // The modulo keeps the position in range even when one step passes the whole sample.
            voice.position %= length;
        }
    }
}

float roundoff(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude <= roundoffKnee)
        return value;
    const float headroom = 1 - roundoffKnee;
    // For example, 0.9 bends to 0.75 + 0.25 × tanh(0.6), about 0.884. Any input stays below 1.
    const float bent = roundoffKnee + headroom * std::tanh((magnitude - roundoffKnee) / headroom);
    return std::copysign(bent, value);
}

void floatToS16(const float* in, int16_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // For example, 0.5 gives 16384 and -1 gives -32768, while 1 gives 32768, which the clamp
        // lowers to 32767.
        const float scaled = std::nearbyint(in[i] * 32768.0f);
        out[i] = int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}
