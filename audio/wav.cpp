#include "audio/wav.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Only ov_open_callbacks is used: the header's own stdio callbacks would be unused statics.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "audio/result.h"

namespace {

// Frames asked of the decoder per call.
constexpr int decodeChunkFrames = 4096;

// Mono and stereo are what the mixer places; a surround file has no sound meaning to pan.
constexpr int maxChannels = 2;

// What any file can make the game hold, whatever its rate: ten minutes of stereo at 48 kHz,
// 230 MB of floats, far beyond what a looping background track needs (a mono track may run
// twice as long, a 192 kHz one a quarter). A header field or a stream that never ends cannot
// ask for more: a track that declares or decodes to more loads empty.
constexpr ogg_int64_t maxTrackSamples = ogg_int64_t(10 * 60) * 48000 * 2;
// The highest rate studios record at; a higher one is damage, not music.
constexpr long maxSampleRate = 192000;

// What the search for the declared length reads at a time.
constexpr long scanBlockBytes = 65536;

// Owns the descriptor that the decoder reads through the callbacks below.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Its twin, identical, is in core/text_file.cpp, which audio/ may not depend on.
// Only a regular file is opened: a FIFO, a device, a folder or a socket reads as missing without
// being opened at all, since the open of a device or a FIFO can have effects of its own (a writer
// blocked on a FIFO goes on). The path is looked up to a descriptor that opens nothing, the file
// it found is checked, and only then opened through the process's own link to that descriptor,
// so that the name cannot change type in between. Without /proc (a chroot that lacks it, a PID
// namespace whose /proc was never mounted) that link is missing, and the name itself is opened,
// without waiting, and kept only when it is still the regular file first found: a swap in that
// moment is the one way left for a FIFO or a device to be opened. Links are followed, and the
// open checks read permission as any open does.
int openRegularFile(const char* path)
{
    const int found = open(path, O_PATH | O_CLOEXEC);
    if (found < 0)
        return -1;
    struct stat first;
    int fd = -1;
    if (fstat(found, &first) == 0 && S_ISREG(first.st_mode)) {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", found);
        fd = open(self, O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    close(found);
    // Kept only when it is the regular file that the first look found, and with O_NONBLOCK, which
    // only a FIFO swapped in by then would have needed, cleared again.
    struct stat opened;
    if (fd >= 0
        && (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != first.st_dev
            || opened.st_ino != first.st_ino || fcntl(fd, F_SETFL, 0) != 0)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

int descriptorOf(void* source) { return static_cast<const Descriptor*>(source)->fd; }

// The decoder tells the end of the file from an error by errno, which it clears before reading.
size_t readCallback(void* buffer, size_t size, size_t count, void* source)
{
    ssize_t got;
    do
        got = read(descriptorOf(source), buffer, size * count);
    while (got < 0 && errno == EINTR);
    return got > 0 ? size_t(got) / size : 0;
}

// Read only, front to back, as from a stream: given a way to seek, the decoder would first map
// every link of a chain, a path on which it leaks what it allocated when a later link is
// damaged. The one thing mapping would tell, the length, comes from declaredFrames. No close
// either: the Descriptor closes what load opened, whether or not the decoder took it.
const ov_callbacks streamCallbacks = {readCallback, nullptr, nullptr, nullptr};

// The identification header that opens a Vorbis stream, on the page that begins it.
bool beginsVorbis(const ogg_page& page)
{
    static const unsigned char signature[] = { 0x01, 'v', 'o', 'r', 'b', 'i', 's' };
    return page.body_len >= long(sizeof signature)
        && std::memcmp(page.body, signature, sizeof signature) == 0;
}

// Where a Vorbis stream's first frame lies, found as the decoder finds it. A stream need not
// start at 0 (one recorded from part way through starts wherever it was joined), and the
// decoder plays from the position its first page of sound declares, less the frames that the
// packets up to it complete. Those frames take each packet's block size, which only the
// stream's headers tell, so the stream's pages are read as packets until then.
class StreamStart final
{
public:
    explicit StreamStart(long serial)
        : serial(serial)
    {
        ogg_stream_init(&packets, int(serial));
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~StreamStart()
    {
        if (!found)
            release();
    }
    StreamStart(const StreamStart&) = delete;
    StreamStart& operator=(const StreamStart&) = delete;

    // Given each page of the stream in turn.
    void take(ogg_page& page)
    {
        if (found)
            return;
        const bool afterHeaders = headers == vorbisHeaders;
        ogg_stream_pagein(&packets, &page);
        ogg_packet packet;
        for (int got; (got = ogg_stream_packetout(&packets, &packet)) != 0;) {
            // A hole: the decoder goes on past it.
            if (got < 0)
                continue;
            if (headers < vorbisHeaders) {
                // Headers the decoder cannot read end its decoding there; what this stream
                // declares then matters little, and is taken from 0.
                if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0)
                    return settle(0);
                ++headers;
                continue;
            }
            const long block = vorbis_packet_blocksize(&info, &packet);
            if (block < 0)
                continue;
            // A block completes the frames where its window overlaps the one before: a quarter
            // of each.
            if (lastBlock >= 0)
                completed += (lastBlock + block) / 4;
            lastBlock = block;
        }
        const ogg_int64_t position = ogg_page_granulepos(&page);
        // A stream whose first page declares fewer frames than it completes has its start cut
        // off: it plays from 0.
        if (afterHeaders && position >= 0)
            settle(std::max<ogg_int64_t>(position - completed, 0));
    }

    // 0 until found.
    ogg_int64_t frame() const { return start; }

    // The stream's serial number, which its pages carry.
    const long serial;

private:
    static constexpr int vorbisHeaders = 3;

    // Once the start is found, the packets and headers have done their work.
    void settle(ogg_int64_t frame)
    {
        start = frame;
        found = true;
        release();
    }
    void release()
    {
        ogg_stream_clear(&packets);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    ogg_stream_state packets;
    vorbis_info info;
    vorbis_comment comment;
    bool found = false;
    ogg_int64_t start = 0;
    int headers = 0;
    long lastBlock = -1;
    ogg_int64_t completed = 0;
};

// The length the file declares, in frames: for each link of the chain, from where its Vorbis
// stream starts to where its last page ends it, summed over the links; 0 when no page says. The
// whole file is read, as the decoder reads it, so that bytes after the last page cannot hide
// it; it is read only once the decoder has taken the file's first pages, so junk is turned away
// before a read of the whole of it. A damaged file may declare anything: this only decides
// what is reserved, and turns away before decoding a file that would be turned away after.
// Links already ended that declare more frames than the cap holds samples are more than the cap
// whatever the channels, so the search stops there.
ogg_int64_t declaredFrames(int fd)
{
    // The lengths of the links before the current one, summed.
    ogg_int64_t earlier = 0;
    // The current link's Vorbis stream, and where it ends so far.
    std::optional<StreamStart> vorbis;
    ogg_int64_t end = 0;
    auto current
        = [&] { return vorbis ? std::clamp<ogg_int64_t>(end - vorbis->frame(), 0, maxTrackSamples + 1) : 0; };
    // As the decoder takes a chain: a page that begins a stream other than the link's own,
    // after pages that begin none, begins the next link.
    bool pastHeaders = false;

    ogg_sync_state sync;
    ogg_sync_init(&sync);
    for (off_t at = 0; earlier <= maxTrackSamples;) {
        char* buffer = ogg_sync_buffer(&sync, scanBlockBytes);
        if (!buffer)
            break;
        ssize_t got;
        do
            got = pread(fd, buffer, size_t(scanBlockBytes), at);
        while (got < 0 && errno == EINTR);
        if (got <= 0 || ogg_sync_wrote(&sync, long(got)) != 0)
            break;
        at += got;
        // Pages whose checksum fails are skipped (-1), as the decoder skips them.
        ogg_page page;
        for (int found; (found = ogg_sync_pageout(&sync, &page)) != 0;) {
            if (found < 0)
                continue;
            const long serial = ogg_page_serialno(&page);
            if (!ogg_page_bos(&page)) {
                pastHeaders = true;
            } else if (pastHeaders && !(vorbis && serial == vorbis->serial)) {
                earlier += current();
                vorbis.reset();
                end = 0;
                pastHeaders = false;
            }
            if (!vorbis && ogg_page_bos(&page) && beginsVorbis(page))
                vorbis.emplace(serial);
            if (!vorbis || serial != vorbis->serial)
                continue;
            vorbis->take(page);
            if (ogg_page_granulepos(&page) >= 0)
                end = ogg_page_granulepos(&page);
        }
    }
    ogg_sync_clear(&sync);
    return earlier + current();
}

// A fresh process meets every 4 KB page of the sample on its first write, and on a virtual
// machine those faults cost about as much as the decoding. Large pages make them a few. The
// memory still comes only as it is written; what is reserved and never written costs address
// space alone.
void preferLargePages(std::vector<float>& frames)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(frames.data()) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(frames.data() + frames.capacity()) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Room for exactly this many samples, reserved once: the frames are never grown, since a
// vector grows by copying itself whole and holds both copies meanwhile.
void reserveSamples(std::vector<float>& frames, ogg_int64_t samples)
{
    frames.reserve(size_t(samples));
    preferLargePages(frames);
}

bool playable(const vorbis_info* info)
{
    return info && info->channels >= 1 && info->channels <= maxChannels && info->rate >= 1
        && info->rate <= maxSampleRate;
}

// The decoder over the whole file, closed however decoding ends.
struct Decoder {
    OggVorbis_File vorbis;
    bool started = false;

    // From the first byte of the file, whatever was read before.
    bool start(Descriptor& file)
    {
        // On failure the decoder has released what it took and leaves the descriptor to us.
        started = lseek(file.fd, 0, SEEK_SET) == 0
            && ov_open_callbacks(&file, &vorbis, nullptr, 0, streamCallbacks) == 0;
        return started;
    }
    ~Decoder()
    {
        if (started)
            ov_clear(&vorbis);
    }
};

// Decodes the stream to its end, storing frames while `frames` has room reserved for them and
// only counting them once it has not. The frames the stream holds, or -1 when it does not load:
// more than the cap, or a link whose format differs from the first. A chain of streams plays as
// one track when every link has the format of the first; links that differ would need
// converting, so such a chain does not load.
ogg_int64_t decodeStream(OggVorbis_File& vorbis, int channels, long rate, std::vector<float>& frames)
{
    ogg_int64_t total = 0;
    bool storing = true;
    for (;;) {
        float** pcm = nullptr;
        const long got = ov_read_float(&vorbis, &pcm, decodeChunkFrames, nullptr);
        // A hole is a gap where pages were lost or damaged; the stream goes on after it.
        if (got == OV_HOLE)
            continue;
        // The end, or damage the decoder cannot pass: what came before it plays.
        if (got <= 0)
            break;
        // Read from a stream, the decoder refills the same record for each link of a chain.
        const vorbis_info* now = ov_info(&vorbis, -1);
        if (!now || now->channels != channels || now->rate != rate)
            return -1;
        total += got;
        if (total * channels > maxTrackSamples)
            return -1;
        const size_t at = frames.size();
        const size_t samples = size_t(got) * size_t(channels);
        storing = storing && frames.capacity() - at >= samples;
        if (!storing)
            continue;
        frames.resize(at + samples);
        float* out = frames.data() + at;
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                *out++ = pcm[c][i];
    }
    return total;
}

// The whole file as one sample, or null when it does not load. The frames go straight into
// room reserved for the length the file declares. A file that holds more than it declares, or
// declares nothing, is decoded once to count its frames and once more into room for exactly
// those: twice the decoding of a damaged file, rather than twice its memory.
std::shared_ptr<SampleData> decode(Descriptor& file)
{
    // Only a file that the decoder takes is read whole for its length. The decoder looks for
    // each of its first pages within 64 KB of the one before, so junk is turned away here,
    // having been read no further than that.
    Decoder decoder;
    if (!decoder.start(file))
        return nullptr;
    const vorbis_info* first = ov_info(&decoder.vorbis, -1);
    if (!playable(first))
        return nullptr;
    const int channels = first->channels;
    const long rate = first->rate;
    const ogg_int64_t declared = declaredFrames(file.fd);
    if (declared > maxTrackSamples / channels)
        return nullptr;

    auto decoded = std::make_shared<SampleData>();
    decoded->channels = unsigned(channels);
    decoded->sampleRate = unsigned(rate);
    std::vector<float>& frames = decoded->frames;
    reserveSamples(frames, declared * channels);
    const ogg_int64_t total = decodeStream(decoder.vorbis, channels, rate, frames);
    if (total <= 0)
        return nullptr;

    if (ogg_int64_t(frames.size()) != total * channels) {
        std::vector<float>().swap(frames);
        reserveSamples(frames, total * channels);
        Decoder again;
        if (!again.start(file) || decodeStream(again.vorbis, channels, rate, frames) != total
            || ogg_int64_t(frames.size()) != total * channels)
            return nullptr;
    }
    // A file that declares more than it holds leaves room it will never use. Given back by
    // copying, but only when that costs no more than the room it gives back.
    if (frames.size() <= frames.capacity() / 2)
        frames.shrink_to_fit();
    return decoded;
}

}  // namespace

int Wav::load(const char* path)
{
    samples.reset();
    if (!path)
        return AUDIO_INVALID_PARAMETER;
    Descriptor file{openRegularFile(path)};
    if (file.fd < 0)
        return AUDIO_FILE_NOT_FOUND;

    std::shared_ptr<SampleData> decoded;
    // Memory that cannot be had leaves the game silent, like a file that does not decode.
    try {
        decoded = decode(file);
    } catch (const std::bad_alloc&) {
        decoded = nullptr;
    }
    if (!decoded)
        return AUDIO_FILE_LOAD_FAILED;
    samples = std::move(decoded);
    return AUDIO_OK;
}
