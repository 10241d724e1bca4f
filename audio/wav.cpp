#include "audio/wav.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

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

// The longest track that loads, far beyond what a looping background track needs. With the
// rate bound below it caps what a file can make the game hold: a header field or a stream that
// never ends cannot ask for more. A track that declares or decodes to more loads empty.
constexpr long maxSeconds = 10 * 60;
// The highest rate studios record at; without a bound on the rate, a bound in seconds bounds
// nothing.
constexpr long maxSampleRate = 192000;

// Owns the descriptor that the decoder reads through the callbacks below.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Only a regular file is opened: a FIFO, a device, a folder or a socket reads as missing without
// being opened at all, since the open of a device or a FIFO can have effects of its own (a writer
// blocked on a FIFO goes on). The path is looked up to a descriptor that opens nothing, the file
// it found is checked, and only then opened through the process's own link to that descriptor,
// so that the name cannot change type in between. Links are followed, and that open checks read
// permission as any open does.
int openRegularFile(const char* path)
{
    const int found = open(path, O_PATH | O_CLOEXEC);
    if (found < 0)
        return -1;
    int fd = -1;
    struct stat info;
    char self[32];
    if (fstat(found, &info) == 0 && S_ISREG(info.st_mode)
        && std::snprintf(self, sizeof self, "/proc/self/fd/%d", found) < int(sizeof self))
        fd = open(self, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    close(found);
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

// The length the file declares: where its last whole page ends, in frames (for a chain, where
// the last link's last page ends). -1 when the tail of the file holds no whole page that says.
// A damaged file may declare anything; this decides only what is reserved, within the cap.
ogg_int64_t declaredFrames(int fd)
{
    // The longest a page can be, so that the tail holds the last page whole.
    constexpr off_t maxPageBytes = 65307;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return -1;
    const off_t from = std::max<off_t>(0, info.st_size - maxPageBytes);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* tail = ogg_sync_buffer(&sync, long(info.st_size - from));
    const ssize_t got = tail ? pread(fd, tail, size_t(info.st_size - from), from) : -1;
    ogg_int64_t frames = -1;
    if (got > 0 && ogg_sync_wrote(&sync, long(got)) == 0) {
        // Pages whose checksum fails are skipped (-1), as the decoder skips them.
        ogg_page page;
        for (int found; (found = ogg_sync_pageout(&sync, &page)) != 0;)
            if (found > 0 && ogg_page_granulepos(&page) >= 0)
                frames = ogg_page_granulepos(&page);
    }
    ogg_sync_clear(&sync);
    return frames;
}

// A fresh process meets every 4 KB page of the sample on its first write, and on a virtual
// machine those faults cost about as much as the decoding. Large pages make them a few; the
// memory still comes only as it is written, so a length a file merely declares costs nothing.
void preferLargePages(std::vector<float>& frames)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(frames.data()) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(frames.data() + frames.capacity()) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool playable(const vorbis_info* info)
{
    return info && info->channels >= 1 && info->channels <= maxChannels && info->rate >= 1
        && info->rate <= maxSampleRate;
}

// The whole stream as one sample, or null when it does not load. A chain of streams plays as
// one track when every link has the format of the first; links that differ would need
// converting, so such a chain does not load.
std::shared_ptr<SampleData> decode(OggVorbis_File& vorbis, ogg_int64_t declared)
{
    const vorbis_info* first = ov_info(&vorbis, -1);
    if (!playable(first))
        return nullptr;
    // Read from a stream, the decoder refills the same record for each link of a chain.
    const int channels = first->channels;
    const long rate = first->rate;
    const ogg_int64_t maxFrames = ogg_int64_t(maxSeconds) * rate;
    if (declared > maxFrames)
        return nullptr;

    auto decoded = std::make_shared<SampleData>();
    decoded->channels = unsigned(channels);
    decoded->sampleRate = unsigned(rate);
    std::vector<float>& frames = decoded->frames;
    if (declared > 0) {
        frames.reserve(size_t(declared) * size_t(channels));
        preferLargePages(frames);
    }

    for (;;) {
        float** pcm = nullptr;
        const long got = ov_read_float(&vorbis, &pcm, decodeChunkFrames, nullptr);
        // A hole is a gap where pages were lost or damaged; the stream goes on after it.
        if (got == OV_HOLE)
            continue;
        // The end, or damage the decoder cannot pass: what came before it plays.
        if (got <= 0)
            break;
        const vorbis_info* now = ov_info(&vorbis, -1);
        if (!now || now->channels != channels || now->rate != rate)
            return nullptr;
        const size_t at = frames.size();
        if (ogg_int64_t(at / size_t(channels)) + got > maxFrames)
            return nullptr;
        frames.resize(at + size_t(got) * size_t(channels));
        float* out = frames.data() + at;
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                *out++ = pcm[c][i];
    }

    if (frames.empty())
        return nullptr;
    // Only a stream that declared no length, or a wrong one, leaves spare room to give back.
    if (frames.capacity() != frames.size())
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

    const ogg_int64_t declared = declaredFrames(file.fd);
    OggVorbis_File vorbis;
    // On failure the decoder has released what it took and leaves the descriptor to us.
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, streamCallbacks) != 0)
        return AUDIO_FILE_LOAD_FAILED;
    std::shared_ptr<SampleData> decoded = decode(vorbis, declared);
    ov_clear(&vorbis);
    if (!decoded)
        return AUDIO_FILE_LOAD_FAILED;
    samples = std::move(decoded);
    return AUDIO_OK;
}
