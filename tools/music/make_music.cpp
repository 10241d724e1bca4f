// Synthesises the game's music and writes it as Ogg Vorbis to the path given as the only
// argument (the build's data/audio/Tolvenar_-_10_-_Ghost_Light.ogg).
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <vorbis/vorbisenc.h>

#include "tools/music/synth.h"

namespace
{

// Returns true only when both the page header and its body were written in full.
bool writePage(std::FILE* f, const ogg_page& page)
{
    return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len)
        && std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

bool encode(const Stereo& track, std::FILE* f)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Two channels at sampleRate, variable bitrate at quality 0.4. On failure only info has been
    // set up, so only info is cleared.
    if (vorbis_encode_init_vbr(&info, 2, sampleRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Ghost Light");
    vorbis_comment_add_tag(&comment, "ARTIST", "Tolvenar");
    vorbis_comment_add_tag(&comment, "TRACKNUMBER", "10");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7e5ca);

    bool ok = true;
    ogg_packet header, commentHeader, codeHeader;
    // The three header packets must end up on pages of their own before any audio, so the stream
    // is flushed here rather than paged out. `ok = writePage(...) && ok` keeps writing after a
    // failed page but remembers the failure.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        ok = writePage(f, page) && ok;

    const size_t chunk = 4096;
    size_t at = 0;
    bool end = false;
    while (!end) {
        // Feeds 4096 frames at a time: 1,814,400 samples make 442 full chunks and one of 3968. A
        // final pass with n of 0 then tells the encoder the stream has ended.
        size_t n = std::min(chunk, trackLength - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0); // end of stream: the last page carries the exact length
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = track.left[at + i];
                buffer[1][i] = track.right[at + i];
            }
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        // Drains every block the encoder can analyse so far, and every packet those blocks yield,
        // into pages. The page marked end-of-stream stops the loop.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    ok = writePage(f, page) && ok;
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
        // If the end-of-stream pass paged out nothing marked as last, whatever the stream still
        // holds is flushed and the loop stops anyway.
        if (n == 0 && !end) {
            while (ogg_stream_flush(&stream, &page) != 0)
                ok = writePage(f, page) && ok;
            end = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2; open, write and encode failures exit with 1.
    if (argc != 2)
        return 2;
    std::filesystem::path path = argv[1];
    std::filesystem::create_directories(path.parent_path());
    // Rendered before the file is opened, so the partial file exists only while encoding.
    Stereo track = renderTrack();
    // Written beside the target and renamed, so a failed run never leaves half a file.
    std::filesystem::path partial = path;
    partial += ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f)
        return 1;
    bool ok = encode(track, f);
    // fclose can still fail while flushing buffered data, so its result counts too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(partial);
        return 1;
    }
    std::filesystem::rename(partial, path);
    return 0;
}
