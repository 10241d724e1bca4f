#pragma once

#include "audio/backend.h"

typedef struct _snd_pcm snd_pcm_t;

// Output through ALSA's "default" device, which desktop sound servers provide.
class AlsaBackend final : public Backend {
public:
    ~AlsaBackend() override;
    bool open(unsigned& sampleRate, unsigned& blockFrames, unsigned& bufferFrames, unsigned channels) override;
    long write(const int16_t* frames, size_t count) override;
    long queued() override;
    void close() override;

private:
    snd_pcm_t* pcm = nullptr;
};
