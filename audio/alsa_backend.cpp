#include "audio/alsa_backend.h"

#include <cerrno>

#include <alsa/asoundlib.h>

namespace {

// alsa-lib reports its troubles on stderr by default (a machine without a sound card gets
// "ALSA lib ..." lines); the game prints nothing, and a failed open already says enough.
void silentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

// Device buffer in blocks, as asked; the device may grant another. The engine keeps it full,
// so a mixing thread late by less than three blocks (70 ms at the default size) does not
// underrun.
constexpr snd_pcm_uframes_t blocksPerBuffer = 4;

// The longest write waits for room, in milliseconds; a few blocks at any usual rate.
constexpr int waitLimitMs = 100;

}  // namespace

AlsaBackend::~AlsaBackend() { close(); }

bool AlsaBackend::open(unsigned& sampleRate, unsigned& blockFrames, unsigned& bufferFrames, unsigned channels)
{
    close();
    // Before any other ALSA call: opening "default" is what reads and reports the config.
    snd_lib_error_set_handler(silentErrorHandler);
    // Non-blocking, so that a write waits for the device only as long as it chooses to.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        pcm = nullptr;
        return false;
    }

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = sampleRate;
    snd_pcm_uframes_t period = blockFrames;
    snd_pcm_uframes_t buffer = blockFrames * blocksPerBuffer;
    int dir = 0;
    bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0
        && snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0
        && snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) >= 0
        && snd_pcm_hw_params_set_channels(pcm, hw, channels) >= 0
        && snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) >= 0
        && snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir) >= 0
        && snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0
        && snd_pcm_hw_params(pcm, hw) >= 0
        && snd_pcm_hw_params_get_period_size(hw, &period, &dir) >= 0
        && snd_pcm_hw_params_get_buffer_size(hw, &buffer) >= 0
        && rate > 0 && period > 0;
    if (!ok) {
        close();
        return false;
    }
    sampleRate = rate;
    blockFrames = unsigned(period);
    // What was granted, which may be far more than was asked: dmix, for one, keeps its own.
    bufferFrames = unsigned(buffer);
    return true;
}

long AlsaBackend::write(const int16_t* frames, size_t count)
{
    if (!pcm)
        return -1;
    const snd_pcm_sframes_t written = snd_pcm_writei(pcm, frames, count);
    if (written >= 0)
        return long(written);
    if (written == -EAGAIN) {
        snd_pcm_wait(pcm, waitLimitMs);
        return 0;
    }
    // An underrun or a suspend: start the stream again and go on; what cannot be recovered
    // ends the output. Taking nothing, the write counts as one to a full device, which only
    // lets the thread refill the emptied buffer at once.
    return snd_pcm_recover(pcm, int(written), 1) < 0 ? -1 : 0;
}

long AlsaBackend::queued()
{
    snd_pcm_sframes_t delay = 0;
    if (!pcm || snd_pcm_delay(pcm, &delay) < 0)
        return -1;
    return delay > 0 ? long(delay) : 0;
}

void AlsaBackend::close()
{
    if (!pcm)
        return;
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    pcm = nullptr;
}
