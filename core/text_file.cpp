#include "core/text_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const trimSet = " \t\n\r";

// How many taken names createFile passes over before it gives up.
constexpr int temporaryNameTries = 16;

// Its twin, identical, is in audio/wav.cpp, which may not depend on core/.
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

// Makes a new file under a fresh name beside path, open for writing, with mode 0666 less the
// umask, as fopen gives. The name ends in no extension the game reads, so nothing takes it for
// data, and holds the process's id and a count, so that two games writing at once never meet;
// a name still taken (left by a game killed while writing, whose id came round again) is
// passed over.
int createTemporary(const char* path, std::string& temporary)
{
    static std::atomic<unsigned> made {0};
    for (int tries = 0; tries < temporaryNameTries; ++tries) {
        temporary = std::string(path) + ".new-" + std::to_string(getpid()) + "-" + std::to_string(made++);
        const int descriptor
            = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Gives the whole file written under the temporary name the final name too, only where nothing
// has that name by then: link() refuses a name that exists, whatever it is (a file, a FIFO, a
// folder, a link, dangling or not), and never follows a link there. Where the file system
// refuses hard links (FAT, some FUSE ones), a rename that will not replace does the same. Where
// that is refused too, nothing is written, as on a full disk, rather than risk a plain rename
// over what another process may have put at the name. Only the temporary name is removed.
void putInPlace(const std::string& temporary, const char* path)
{
    if (link(temporary.c_str(), path) != 0 && errno != EEXIST
        && renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path, RENAME_NOREPLACE) == 0)
        return;
    unlink(temporary.c_str());
}

}  // namespace

std::FILE* openDataFile(const char* path)
{
    int descriptor = openRegularFile(path);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = fdopen(descriptor, "rb");
    if (!file)
        close(descriptor);
    return file;
}

bool fileExists(const char* path)
{
    std::FILE* file = openDataFile(path);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

char* readFile(const char* path)
{
    std::FILE* file = openDataFile(path);
    if (!file)
        return nullptr;

    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }

    char* text = new char[static_cast<size_t>(length) + 1];
    size_t got = length > 0 ? std::fread(text, 1, static_cast<size_t>(length), file) : 0;
    text[got] = '\0';
    std::fclose(file);
    return text;
}

void writeFile(const char* path, const char* text)
{
    std::FILE* file = std::fopen(path, "w");
    if (!file)
        return;
    std::fputs(text, file);
    std::fclose(file);
}

void createFile(const char* path, const char* text)
{
    // A name already taken needs no temporary file; what decides is the link below, should
    // something take the name in between.
    struct stat existing;
    if (lstat(path, &existing) == 0)
        return;
    std::string temporary;
    const int descriptor = createTemporary(path, temporary);
    if (descriptor < 0)
        return;
    const size_t length = std::strlen(text);
    ssize_t wrote;
    do
        wrote = write(descriptor, text, length);
    while (wrote < 0 && errno == EINTR);
    // A regular file takes a write whole unless the disk is full or a file-size limit is
    // reached; the game ignores SIGXFSZ, so a write past that limit, the first one included,
    // fails or comes back short rather than ending the game. A second write would fail too: a
    // short write is a failed one, and the text never reaches the name.
    const bool whole = wrote == static_cast<ssize_t>(length);
    if (close(descriptor) == 0 && whole)
        putInPlace(temporary, path);
    else
        unlink(temporary.c_str());
}

bool staysInFolder(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return false;
    for (const std::string& segment : split(name, '/')) {
        if (segment == "..")
            return false;
    }
    return true;
}

std::vector<std::string> split(std::string text, char delimiter)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string rtrim(std::string text)
{
    size_t last = text.find_last_not_of(trimSet);
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::string ltrim(std::string text)
{
    size_t first = text.find_first_not_of(trimSet);
    text.erase(0, first == std::string::npos ? text.size() : first);
    return text;
}

std::string trim(std::string text)
{
    return ltrim(rtrim(std::move(text)));
}
