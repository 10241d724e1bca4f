#include "audio/wav.h"

#include <cstdio>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "audio/result.h"

namespace {

// Frames asked of the decoder per call; the frames grow by this much at a time.
constexpr int decodeChunkFrames = 4096;

// Mono and stereo are what the mixer places; a surround file has no sound meaning to pan.
constexpr int maxChannels = 2;

}  // namespace

int Wav::load(const char* path)
{
    samples.reset();
    if (!path)
        return AUDIO_INVALID_PARAMETER;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return AUDIO_FILE_NOT_FOUND;
    // stb_vorbis closes the file when asked to (close_handle_on_close), also when it fails.
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_file(file, 1, &error, nullptr);
    if (!vorbis)
        return AUDIO_FILE_LOAD_FAILED;

    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > maxChannels || info.sample_rate == 0) {
        stb_vorbis_close(vorbis);
        return AUDIO_FILE_LOAD_FAILED;
    }

    auto decoded = std::make_shared<SampleData>();
    decoded->channels = static_cast<unsigned>(info.channels);
    decoded->sampleRate = info.sample_rate;
    // The length the stream declares is only a hint: a damaged file may say anything.
    unsigned declared = stb_vorbis_stream_length_in_samples(vorbis);
    if (declared > 0 && declared < (1u << 28))
        decoded->frames.reserve(size_t(declared) * info.channels);

    const int chunkValues = decodeChunkFrames * info.channels;
    for (;;) {
        size_t at = decoded->frames.size();
        decoded->frames.resize(at + chunkValues);
        int got = stb_vorbis_get_samples_float_interleaved(vorbis, info.channels, decoded->frames.data() + at,
                                                           chunkValues);
        decoded->frames.resize(at + size_t(got) * info.channels);
        if (got == 0)
            break;
    }
    stb_vorbis_close(vorbis);

    if (decoded->frames.empty())
        return AUDIO_FILE_LOAD_FAILED;
    decoded->frames.shrink_to_fit();
    samples = std::move(decoded);
    return AUDIO_OK;
}
