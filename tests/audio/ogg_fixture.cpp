#include "tests/audio/ogg_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <vorbis/vorbisenc.h>

#include "audio/mixer.h"

std::vector<float> toneFrames(unsigned channels, unsigned sampleRate, size_t frames, float amplitude)
{
    std::vector<float> out(frames * channels);
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c) {
            const double hz = 440.0 * (c == 0 ? 1.0 : 1.5);
            out[i * channels + c] = float(amplitude * std::sin(2 * pi * hz * double(i) / sampleRate));
        }
    return out;
}

bool writeOgg(const std::string& path, const std::vector<float>& frames, unsigned channels, unsigned sampleRate,
              int serial)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, long(channels), long(sampleRate), 0.6f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_page page;
    ogg_packet packet;
    auto writePage = [&]() {
        std::fwrite(page.header, 1, size_t(page.header_len), file.get());
        std::fwrite(page.body, 1, size_t(page.body_len), file.get());
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page))
        writePage();

    const size_t total = frames.size() / channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t chunk = std::min<size_t>(1024, total - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (unsigned c = 0; c < channels; ++c)
                    buffer[c][i] = frames[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage();
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

std::string makeTempDir()
{
    char name[] = "/tmp/veskarin-audio-XXXXXX";
    const char* made = mkdtemp(name);
    return made ? made : "/tmp";
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<OggPage> oggPages(const std::string& bytes)
{
    // The fixed part of a page header, then one lacing value per segment.
    const size_t fixedHeader = 27;
    const size_t segmentCountAt = 26;
    std::vector<OggPage> pages;
    for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 1)) {
        if (at + fixedHeader > bytes.size())
            break;
        OggPage page;
        page.offset = at;
        const size_t segments = static_cast<unsigned char>(bytes[at + segmentCountAt]);
        page.headerSize = fixedHeader + segments;
        if (page.body() > bytes.size())
            break;
        for (size_t i = 0; i < segments; ++i)
            page.bodySize += static_cast<unsigned char>(bytes[at + fixedHeader + i]);
        if (page.end() > bytes.size())
            break;
        pages.push_back(page);
        at = page.end() - 1;
    }
    return pages;
}

void resealPage(std::string& bytes, const OggPage& page)
{
    ogg_page view;
    view.header = reinterpret_cast<unsigned char*>(&bytes[page.offset]);
    view.header_len = long(page.headerSize);
    view.body = reinterpret_cast<unsigned char*>(&bytes[page.body()]);
    view.body_len = long(page.bodySize);
    ogg_page_checksum_set(&view);
}

std::vector<int16_t> expectedOutput(const SampleData& track)
{
    std::vector<float> clipped(track.frames.size());
    for (size_t i = 0; i < clipped.size(); ++i)
        clipped[i] = roundoff(track.frames[i]);
    std::vector<int16_t> out(clipped.size());
    floatToS16(clipped.data(), out.data(), out.size());
    return out;
}

long findLoopingTrack(const std::vector<int16_t>& capture, const std::vector<int16_t>& track, unsigned loops)
{
    const size_t length = track.size();
    if (length == 0 || capture.size() < length * loops)
        return -1;
    const size_t lastStart = capture.size() - length * loops;
    for (size_t start = 0; start <= lastStart; start += 2) {
        if (capture[start] != track[0] || capture[start + 1] != track[1])
            continue;
        bool matches = true;
        for (size_t i = start; i < capture.size() && matches; ++i)
            matches = capture[i] == track[(i - start) % length];
        if (matches)
            return long(start);
    }
    return -1;
}
