#include "audio/soloud.h"

#include <algorithm>
#include <chrono>

#include "audio/alsa_backend.h"
#include "audio/pacer.h"
#include "audio/result.h"
#include "audio/wav.h"

namespace {

// The mixing thread waits for the clock in naps no longer than this, so that deinit never
// waits long for it, whatever the block length.
constexpr std::chrono::milliseconds longestSleep{10};

std::unique_ptr<Backend> makeBackend(unsigned backend)
{
    switch (backend) {
    case Soloud::AUTO:
    case Soloud::ALSA:
        return std::make_unique<AlsaBackend>();
    default:
        return nullptr;
    }
}

}  // namespace

Soloud::~Soloud() { deinit(); }

int Soloud::init(unsigned flags, unsigned backend, unsigned sampleRate, unsigned bufferSize, unsigned channels)
{
    return init(makeBackend(backend), flags, sampleRate, bufferSize, channels);
}

int Soloud::init(std::unique_ptr<Backend> backend, unsigned flags, unsigned sampleRate, unsigned bufferSize,
                 unsigned channels)
{
    deinit();
    if (!backend || channels < 1 || channels > 2)
        return AUDIO_INVALID_PARAMETER;

    unsigned grantedRate = sampleRate == AUTO ? defaultSampleRate : sampleRate;
    unsigned grantedBlock = bufferSize == AUTO ? defaultBufferSize : bufferSize;
    unsigned grantedBuffer = 0;
    if (!backend->open(grantedRate, grantedBlock, grantedBuffer, channels))
        return AUDIO_DEVICE_FAILED;

    device = std::move(backend);
    rate = grantedRate;
    channelCount = channels;
    blockFrames = grantedBlock;
    deviceBufferFrames = grantedBuffer;
    mixBuffer.assign(size_t(blockFrames) * channelCount, 0.0f);
    deviceBuffer.assign(size_t(blockFrames) * channelCount, 0);
    mixer.setFormat(rate, channelCount, (flags & CLIP_ROUNDOFF) != 0);
    stopping = false;
    thread = std::thread(&Soloud::mixLoop, this);
    return AUDIO_OK;
}

void Soloud::deinit()
{
    if (thread.joinable()) {
        stopping = true;
        thread.join();
    }
    if (device) {
        device->close();
        device.reset();
    }
    // With no format the mixer refuses voices: play on a stopped engine does nothing.
    mixer.setFormat(0, 0, false);
    rate = 0;
}

unsigned Soloud::play(const Wav& sound, float volume, float pan, bool paused, unsigned bus)
{
    if (bus != 0 || !running())
        return 0;
    return mixer.play(sound, volume, pan, paused);
}

void Soloud::setLooping(unsigned handle, bool looping) { mixer.setLooping(handle, looping); }

void Soloud::mixLoop()
{
    Pacer pacer(rate, blockFrames, deviceBufferFrames);
    pacer.start(Pacer::Clock::now());
    while (!stopping) {
        // The device is asked before the clock is read: a thread held up in between then reads
        // a later clock, which lets it write sooner, never later.
        const long queued = device->queued();
        const Pacer::Clock::duration wait = pacer.wait(Pacer::Clock::now(), queued);
        if (wait > Pacer::Clock::duration::zero()) {
            std::this_thread::sleep_for(std::min<Pacer::Clock::duration>(wait, longestSleep));
            continue;
        }
        mixer.mix(mixBuffer.data(), blockFrames);
        floatToS16(mixBuffer.data(), deviceBuffer.data(), mixBuffer.size());
        for (size_t done = 0; done < blockFrames;) {
            if (stopping)
                return;
            const long taken = device->write(deviceBuffer.data() + done * channelCount, blockFrames - done);
            // A device that is gone for good ends the output; the engine stays quiet until deinit.
            if (taken < 0)
                return;
            pacer.wrote(Pacer::Clock::now(), unsigned(taken));
            done += size_t(taken);
        }
    }
}
