#include "audio/alsa_backend.h"

#include <alsa/asoundlib.h>

namespace {

// alsa-lib reports its troubles on stderr by default (a machine without a sound card gets
// "ALSA lib ..." lines); the game prints nothing, and a failed open already says enough.
void silentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

// Device buffer in blocks: enough that a late mixing thread does not underrun.
constexpr snd_pcm_uframes_t blocksPerBuffer = 4;

}  // namespace

AlsaBackend::~AlsaBackend() { close(); }

bool AlsaBackend::open(unsigned& sampleRate, unsigned& blockFrames, unsigned channels)
{
    close();
    // Before any other ALSA call: opening "default" is what reads and reports the config.
    snd_lib_error_set_handler(silentErrorHandler);
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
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
        && rate > 0 && period > 0;
    if (!ok) {
        close();
        return false;
    }
    sampleRate = rate;
    blockFrames = unsigned(period);
    channelCount = channels;
    return true;
}

bool AlsaBackend::write(const int16_t* frames, size_t count)
{
    if (!pcm)
        return false;
    while (count > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, frames, count);
        if (written < 0) {
            // An underrun or a suspend: start the stream again and go on; anything else that
            // cannot be recovered ends the output.
            if (snd_pcm_recover(pcm, int(written), 1) < 0)
                return false;
            continue;
        }
        frames += size_t(written) * channelCount;
        count -= size_t(written);
    }
    return true;
}

void AlsaBackend::close()
{
    if (!pcm)
        return;
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    pcm = nullptr;
}
