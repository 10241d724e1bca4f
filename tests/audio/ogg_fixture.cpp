/*
 * Builds and edits Ogg Vorbis files for the audio tests and predicts what the mixer makes of them.
 * toneFrames makes interleaved sine frames, writeOgg encodes them with libvorbis, and oggPages,
 * putLittleEndian and resealPage let callers rewrite page header fields in place and then restore
 * the page checksum. writeSilentOgg uses these to lengthen a short silent encoding by repeating
 * one page; otherStreamPages and multiplexed interleave a second logical stream; startLater shifts
 * positions. framesTheDecoderGives counts what vorbisfile decodes, and expectedOutput and
 * findLoopingTrack predict and locate the 16-bit output in a capture. Any edit to page bytes must
 * be followed by resealPage, since the Ogg CRC covers the whole page.
 */
#include "tests/audio/ogg_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <vorbis/vorbisenc.h>
// Only ov_open_callbacks is used: the header's own stdio callbacks would be unused statics.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "audio/mixer.h"

// Fields of an Ogg page header, by their place in it.
constexpr size_t granuleInPageHeader = 6;
// The granule position is the 8-byte field at offset 6 and the page sequence number the 4-byte
// field at offset 18, both little-endian as read and written below.
constexpr size_t sequenceInPageHeader = 18;
// The pages the encoder puts the headers on: the identification header alone, then the rest.
constexpr size_t headerPages = 2;

namespace {

// Reads size bytes from at, least significant first: the bytes 0x34 0x12 give 0x1234. The caller
// must keep at + size within bytes.
uint64_t littleEndianAt(const std::string& bytes, size_t at, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Copies one whole page, header and body, out of the file's bytes.
std::string pageBytes(const std::string& bytes, const OggPage& page)
{
    return bytes.substr(page.offset, page.end() - page.offset);
}

}  // namespace

// Channel 0 is a 440 Hz sine and every other channel 660 Hz, interleaved frame by frame, with
// amplitude as the peak value.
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

// Returns false only when the file cannot be opened or the encoder refuses the channel count or
// rate; otherwise the whole stream is written, at VBR quality 0.6.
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
    // Flushing right after the three header packets puts them on pages of their own, so the first
    // audio packet starts a fresh page; the headerPages count relies on this.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page))
        writePage();

    // frames is interleaved, so its size divided by channels is the frame count.
    const size_t total = frames.size() / channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // At most 1024 frames go in per pass; once all are in, writing 0 frames tells the encoder
        // the stream has ended, and the loop stops on the page marked as the last of the stream.
        const size_t chunk = std::min<size_t>(1024, total - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder's buffer is planar, one array per channel, so the interleaved input is
            // split here.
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

    // Each libvorbis and libogg state is cleared once the end-of-stream page is written.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

// Encodes one silent frame first only to read the long block size from the identification header.
// With a long block of 2048, a page holds 255 * 1024 = 261120 frames; for frames = 10 pages'
// worth, 5 pages are encoded and the whole page after the short first page of sound is repeated 5
// more times, so the total still comes to frames.
bool writeSilentOgg(const std::string& path, unsigned channels, unsigned sampleRate, size_t frames)
{
    // The long block's size, as a power of two in the high half of a byte of the
    // identification header; a silent long block packs into a one-byte packet, 255 of them to a
    // page, each adding half a block.
    const size_t blockSizesInIdentification = 28;
    const size_t packetsPerPage = 255;
    if (!writeOgg(path, std::vector<float>(channels, 0.0f), channels, sampleRate))
        return false;
    std::string bytes = readBytes(path);
    std::vector<OggPage> pages = oggPages(bytes);
    // An identification page too short to hold the block-size byte ends the attempt.
    if (pages.empty() || pages[0].bodySize <= blockSizesInIdentification)
        return false;
    const unsigned longBlock
        = 1u << (static_cast<unsigned char>(bytes[pages[0].body() + blockSizesInIdentification]) >> 4);
    const size_t pageFrames = packetsPerPage * (longBlock / 2);

    // The headers take the first two pages and the first page of sound is a little short, so
    // the one after it is whole, and has whole pages about it when at least five pages of
    // sound are encoded.
    const size_t copied = 3;
    const size_t encodedPages = 5;
    // Up to five pages' worth no copying is done, and frames is encoded as it is.
    const size_t copies = frames / pageFrames > encodedPages ? frames / pageFrames - encodedPages : 0;
    const size_t encoded = frames - copies * pageFrames;
    if (!writeOgg(path, std::vector<float>(encoded * channels, 0.0f), channels, sampleRate))
        return false;
    if (copies == 0)
        return true;
    bytes = readBytes(path);
    pages = oggPages(bytes);
    auto field = [&](const OggPage& page, size_t at, size_t size) {
        return littleEndianAt(bytes, page.offset + at, size);
    };
    auto granule = [&](const OggPage& page) { return field(page, granuleInPageHeader, 8); };
    // The repeated page must span exactly pageFrames; if it does not, the file stays as the
    // shorter encoding and false is returned.
    if (pages.size() <= copied + 1 || granule(pages[copied]) - granule(pages[copied - 1]) != pageFrames)
        return false;

    // From the copied page on, every page (the copies in between) moved on by as many pages
    // and frames as were put in before it.
    std::string out = bytes.substr(0, pages[copied].offset);
    // Each appended page gets its new offset, its granule moved on by pagesBefore * pageFrames and
    // its sequence number by pagesBefore, then a fresh checksum. The copy with i = 2 of the
    // repeated page thus lies two pages and 2 * pageFrames later than the original.
    auto append = [&](const OggPage& page, size_t pagesBefore) {
        OggPage moved = page;
        moved.offset = out.size();
        out += pageBytes(bytes, page);
        // A page on which no packet ends has no position to move.
        if (granule(page) != ~uint64_t(0))
            putLittleEndian(
                out, moved.offset + granuleInPageHeader, granule(page) + pagesBefore * pageFrames, 8);
        putLittleEndian(
            out, moved.offset + sequenceInPageHeader, field(page, sequenceInPageHeader, 4) + pagesBefore, 4);
        resealPage(out, moved);
    };
    // The repeated page itself (i = 0) plus copies duplicates, copies + 1 in all.
    for (size_t i = 0; i <= copies; ++i)
        append(pages[copied], i);
    // Every later page, the last one included, moves on by all the inserted pages.
    for (size_t i = copied + 1; i < pages.size(); ++i)
        append(pages[i], copies);
    writeBytes(path, out);
    return true;
}

// Makes one page per granule value, each holding the same short text packet: the first page begins
// the stream and the last ends it. The buffer is not const because ogg_packet points to unsigned
// char; an empty granules list gives no pages.
std::vector<std::string> otherStreamPages(int serial, const std::vector<int64_t>& granules)
{
    static unsigned char text[] = "not sound";
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::vector<std::string> pages;
    for (size_t i = 0; i < granules.size(); ++i) {
        ogg_packet packet {};
        packet.packet = text;
        packet.bytes = long(std::strlen(reinterpret_cast<char*>(text)));
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == granules.size();
        packet.granulepos = granules[i];
        packet.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page))
            pages.push_back(std::string(reinterpret_cast<char*>(page.header), size_t(page.header_len))
                + std::string(reinterpret_cast<char*>(page.body), size_t(page.body_len)));
    }
    ogg_stream_clear(&stream);
    return pages;
}

// other[0], the other stream's first page, goes just before or just after the first Vorbis page;
// after each audio page one more other page follows, and any left over go at the end. With five
// Vorbis pages, three other pages and otherFirst false, the order is V0 O0 V1 V2 O1 V3 O2 V4.
std::string multiplexed(const std::string& vorbis, const std::vector<std::string>& other, bool otherFirst)
{
    const std::vector<OggPage> pages = oggPages(vorbis);
    std::string out;
    size_t next = 1;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i == 0 && otherFirst && !other.empty())
            out += other[0];
        out += pageBytes(vorbis, pages[i]);
        if (i == 0 && !otherFirst && !other.empty())
            out += other[0];
        if (i >= headerPages && next < other.size())
            out += other[next++];
    }
    for (; next < other.size(); ++next)
        out += other[next];
    return out;
}

// Header pages are skipped, and so is any page whose granule is all ones (no packet ends on it);
// every other page gets frames added and is resealed.
void startLater(std::string& bytes, uint64_t frames)
{
    const std::vector<OggPage> pages = oggPages(bytes);
    for (size_t i = headerPages; i < pages.size(); ++i) {
        const uint64_t granule = littleEndianAt(bytes, pages[i].offset + granuleInPageHeader, 8);
        if (granule == ~uint64_t(0))
            continue;
        putLittleEndian(bytes, pages[i].offset + granuleInPageHeader, granule + frames, 8);
        resealPage(bytes, pages[i]);
    }
}

// Reads straight from memory with no seek callback, so vorbisfile treats the data as a stream it
// cannot seek. Holes are skipped, the first end or error stops the count, and 0 is returned when
// the stream does not open.
size_t framesTheDecoderGives(const std::string& bytes)
{
    struct Source {
        const std::string& bytes;
        size_t at;
    } source { bytes, 0 };
    // Returns whole items read, as fread would; near the end fewer bytes than asked are copied.
    auto read = [](void* buffer, size_t size, size_t count, void* from) -> size_t {
        Source& source = *static_cast<Source*>(from);
        const size_t taken = std::min(size * count, source.bytes.size() - source.at);
        std::memcpy(buffer, source.bytes.data() + source.at, taken);
        source.at += taken;
        return taken / size;
    };
    const ov_callbacks straightThrough = { read, nullptr, nullptr, nullptr };
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&source, &vorbis, nullptr, 0, straightThrough) != 0)
        return 0;
    size_t frames = 0;
    for (;;) {
        float** pcm = nullptr;
        // ov_read_float returns frames per channel, not samples.
        const long got = ov_read_float(&vorbis, &pcm, 4096, nullptr);
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break;
        frames += size_t(got);
    }
    ov_clear(&vorbis);
    return frames;
}

// mkdtemp replaces the trailing X characters with a unique name; when it fails the path falls back
// to /tmp.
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

// Scans for the capture pattern, sizing each page from its 27-byte fixed header, its segment count
// and the sum of its lacing values. Three segments of 255, 255 and 10 give a 30-byte header and a
// 520-byte body. A truncated page stops the scan, and the search resumes at the end of each page,
// so the pattern inside a body is not taken for a page.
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

// Writes the low size bytes of value, least significant first; higher bytes are dropped.
void putLittleEndian(std::string& bytes, size_t at, uint64_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The view points into bytes, so ogg_page_checksum_set writes the new CRC in place; page must
// describe the bytes as they are now.
void resealPage(std::string& bytes, const OggPage& page)
{
    ogg_page view;
    view.header = reinterpret_cast<unsigned char*>(&bytes[page.offset]);
    view.header_len = long(page.headerSize);
    view.body = reinterpret_cast<unsigned char*>(&bytes[page.body()]);
    view.body_len = long(page.bodySize);
    ogg_page_checksum_set(&view);
}

// What a lone track at full volume becomes on the device: soft clipping by roundoff, then
// conversion to signed 16-bit.
std::vector<int16_t> expectedOutput(const SampleData& track)
{
    std::vector<float> clipped(track.frames.size());
    for (size_t i = 0; i < clipped.size(); ++i)
        clipped[i] = roundoff(track.frames[i]);
    std::vector<int16_t> out(clipped.size());
    floatToS16(clipped.data(), out.data(), out.size());
    return out;
}

// Looks for a frame-aligned stereo start from which every remaining captured value repeats track
// in order, with at least loops whole repetitions after it. For a 4-value track, 2 loops and a
// 12-value capture, the starts 0, 2 and 4 are tried. Returns -1 when there is none or the track is
// empty.
long findLoopingTrack(const std::vector<int16_t>& capture, const std::vector<int16_t>& track, unsigned loops)
{
    const size_t length = track.size();
    if (length == 0 || capture.size() < length * loops)
        return -1;
    const size_t lastStart = capture.size() - length * loops;
    for (size_t start = 0; start <= lastStart; start += 2) {
        // Checking the first frame alone rejects most starts before the full comparison.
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
