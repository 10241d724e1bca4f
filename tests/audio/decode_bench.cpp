// What decoding the music costs at start-up: Wav::load of the whole track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "app/music.h"
#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"

namespace {

void loadTrack(benchmark::State& state, const std::string& path)
{
    Wav wav;
    for (auto _ : state) {
        wav.load(path.c_str());
        benchmark::DoNotOptimize(wav.data());
    }
    if (wav.empty()) {
        state.SkipWithError("the track does not decode");
        return;
    }
    state.counters["seconds of audio"] = double(wav.data()->frameCount()) / wav.data()->sampleRate;
}

// The shipped track, from the built data tree (the benchmark runs in the build folder).
void BM_DecodeShippedTrack(benchmark::State& state)
{
    if (!std::filesystem::exists(musicPath)) {
        state.SkipWithError("no music file in the data tree");
        return;
    }
    loadTrack(state, musicPath);
}
// Start-up decodes once, into memory the process has never touched, and first touches can
// cost more than the decoding; so the first load of the process is measured on its own.
// Registered first so that it runs first.
BENCHMARK(BM_DecodeShippedTrack)->Name("BM_DecodeShippedTrack/first_load")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeShippedTrack)->Unit(benchmark::kMillisecond);

// Three minutes of stereo at 44.1 kHz with a chord and some noise, so the encoder spends a
// music-like bit rate on it: a stand-in of a typical track's length.
void BM_DecodeThreeMinutes(benchmark::State& state)
{
    static const std::string path = [] {
        const unsigned rate = 44100;
        const size_t frames = size_t(rate) * 180;
        std::vector<float> music = toneFrames(2, rate, frames, 0.3f);
        std::vector<float> third = toneFrames(2, rate * 4 / 5, frames, 0.2f);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (size_t i = 0; i < music.size(); ++i)
            music[i] += third[i] + noise(random);
        const std::string file = makeTempDir() + "/three_minutes.ogg";
        writeOgg(file, music, 2, rate);
        return file;
    }();
    loadTrack(state, path);
}
BENCHMARK(BM_DecodeThreeMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
