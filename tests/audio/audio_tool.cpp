// The end-to-end tests' helper for sound:
//   audio_tool tone OUT.ogg             writes a short looping test track
//   audio_tool loops TRACK.ogg RAW N S  exit 0 when the capture RAW holds the track looping,
//                                       sample for sample, at least N times to its end, after
//                                       no more than S seconds of silence
//   audio_tool silent RAW               exit 0 when the capture holds only silence
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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
    if (command == "loops" && argc == 6) {
        Wav track;
        if (track.load(argv[2]) != 0)
            return 2;
        const SampleData& data = *track.data();
        const long start = findLoopingTrack(readCapture(argv[3]), expectedOutput(data), unsigned(std::atoi(argv[4])));
        if (start < 0) {
            std::fprintf(stderr, "the capture does not hold the track looping\n");
            return 1;
        }
        const double silence = double(start) / data.channels / data.sampleRate;
        if (silence > std::atof(argv[5])) {
            std::fprintf(stderr, "the track starts after %.2f s of silence\n", silence);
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
    std::fprintf(stderr, "usage: audio_tool tone OUT | loops TRACK RAW N S | silent RAW\n");
    return 2;
}
