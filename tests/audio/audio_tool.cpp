// The end-to-end tests' helper for sound:
//   audio_tool tone OUT.ogg             writes a short looping test track
//   audio_tool loops TRACK.ogg RAW N    exit 0 when the capture RAW holds the track looping,
//                                       sample for sample, at least N times to its end
//   audio_tool silent RAW               exit 0 when the capture holds only silence
//   audio_tool pace FIFO RAW RATE       copies what is written into FIFO to RAW at RATE
//                                       bytes a second, until the writer closes it: a clock
//                                       for ALSA's file plugin, whose null slave has none
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav.h"
#include "tests/audio/ogg_fixture.h"

namespace {

std::vector<int16_t> readCapture(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "tone" && argc == 3)
        return writeOgg(argv[2], toneFrames(2, 44100, 4410, 0.5f), 2, 44100) ? 0 : 1;
    if (command == "loops" && argc == 5) {
        Wav track;
        if (track.load(argv[2]) != 0)
            return 2;
        const long start = findLoopingTrack(readCapture(argv[3]), expectedOutput(*track.data()),
                                            unsigned(std::atoi(argv[4])));
        if (start < 0) {
            std::fprintf(stderr, "the capture does not hold the track looping\n");
            return 1;
        }
        return 0;
    }
    if (command == "silent" && argc == 3) {
        for (int16_t v : readCapture(argv[2]))
            if (v != 0)
                return 1;
        return 0;
    }
    if (command == "pace" && argc == 5) {
        std::FILE* in = std::fopen(argv[2], "rb");
        std::FILE* out = std::fopen(argv[3], "wb");
        if (!in || !out)
            return 2;
        // Twenty reads a second; the writer blocks in between, as on a device with a clock.
        std::vector<char> buffer(size_t(std::max(std::atol(argv[4]) / 20, 1L)));
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
            std::fwrite(buffer.data(), 1, got, out);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::fclose(in);
        std::fclose(out);
        return 0;
    }
    std::fprintf(stderr, "usage: audio_tool tone OUT | loops TRACK RAW N | silent RAW | pace FIFO RAW RATE\n");
    return 2;
}
