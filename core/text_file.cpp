#include "core/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const trimSet = " \t\n\r";

}  // namespace

std::FILE* openDataFile(const char* path)
{
    // Non-blocking, or opening a FIFO would wait for a writer; on a regular file the flag
    // changes nothing.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return nullptr;
    }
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
    // O_EXCL alone already refuses a link at the last component, dangling or not; O_NOFOLLOW
    // says so outright.
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return;
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t wrote = write(descriptor, text, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        text += wrote;
        left -= static_cast<size_t>(wrote);
    }
    close(descriptor);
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
