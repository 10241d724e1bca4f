#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/backend.h"
#include "audio/mixer.h"

class Wav;

// The audio engine: a device opened by init, a mixer, and a thread of its own that mixes a
// block, hands it to the device and waits until the device has room for the next (one that
// swallows everything at once is paced by the clock of the sample rate instead), until deinit.
// Its operations may be called from the main thread while that thread runs.
class Soloud final {
public:
    // Flags of init.
    static constexpr unsigned CLIP_ROUNDOFF = 1;
    // Backend, sample rate or buffer size chosen by the engine.
    static constexpr unsigned AUTO = 0;
    // Backends init can be asked for.
    static constexpr unsigned ALSA = 1;

    // What AUTO picks: CD rate (the device may grant another; voices are resampled to it)
    // and blocks of about 23 ms there, which a background track does not need any shorter.
    static constexpr unsigned defaultSampleRate = 44100;
    static constexpr unsigned defaultBufferSize = 1024;

    Soloud() = default;
    Soloud(const Soloud&) = delete;
    Soloud& operator=(const Soloud&) = delete;
    ~Soloud();

    // Opens the device and starts mixing; stops a running engine first. Channels is 1 or 2.
    // An AudioResult: AUDIO_DEVICE_FAILED when no device opens, and the engine then stays
    // stopped, silent and harmless.
    int init(unsigned flags = CLIP_ROUNDOFF, unsigned backend = AUTO, unsigned sampleRate = AUTO,
             unsigned bufferSize = AUTO, unsigned channels = 2);
    // As init, with a device of the caller's own in place of a named backend.
    int init(std::unique_ptr<Backend> backend, unsigned flags = CLIP_ROUNDOFF, unsigned sampleRate = AUTO,
             unsigned bufferSize = AUTO, unsigned channels = 2);
    // Stops and joins the mixing thread, then closes the device; every voice ends. Safe to
    // call again, or without init.
    void deinit();

    // Starts a voice of the sample and returns its handle; a negative volume is the sample's
    // own. Only the main bus, 0, exists. 0, and nothing plays, when the engine is not running,
    // the sample is empty or the bus is unknown.
    unsigned play(const Wav& sound, float volume = -1.0f, float pan = 0.0f, bool paused = false,
                  unsigned bus = 0);
    void setLooping(unsigned handle, bool looping);

    bool running() const { return thread.joinable(); }
    unsigned sampleRate() const { return rate; }
    // Frames mixed and handed to the device at a time, as the device granted them.
    unsigned bufferSize() const { return blockFrames; }
    unsigned activeVoiceCount() const { return mixer.activeVoiceCount(); }

private:
    void mixLoop();

    Mixer mixer;
    std::unique_ptr<Backend> device;
    std::thread thread;
    std::atomic<bool> stopping{false};
    unsigned rate = 0;
    unsigned channelCount = 0;
    unsigned blockFrames = 0;
    // The most the device holds unplayed, as it granted it.
    unsigned deviceBufferFrames = 0;
    // The thread's buffers, sized once by init so that mixing allocates nothing.
    std::vector<float> mixBuffer;
    std::vector<int16_t> deviceBuffer;
};
