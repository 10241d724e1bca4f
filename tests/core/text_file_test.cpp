#include "core/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/child_process.h"

// What createFile may meet in the file system, played on cue: defined in the program, these
// take the place of the C library's close, link and renameat2 for every call in it, createFile's
// included. Unarmed, each is just the system call.
namespace seam {
// At the next close, another process moves its own file onto this name, whatever is there.
const char* theirFile = nullptr;
const char* theirName = nullptr;
// Set, link fails with it, as on a file system without hard links (FAT, some FUSE ones).
int linkError = 0;
// Set, renameat2 fails with it, as where RENAME_NOREPLACE is not supported either.
int renameError = 0;
}  // namespace seam

int close(int descriptor)
{
    if (seam::theirFile) {
        std::rename(seam::theirFile, seam::theirName);
        seam::theirFile = seam::theirName = nullptr;
    }
    return int(syscall(SYS_close, descriptor));
}

int link(const char* from, const char* to) noexcept
{
    if (seam::linkError) {
        errno = seam::linkError;
        return -1;
    }
    return int(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    if (seam::renameError) {
        errno = seam::renameError;
        return -1;
    }
    return int(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

namespace {

using Pieces = std::vector<std::string>;

// A file in the test's own folder, removed when the test ends.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& name) : path(testing::TempDir() + name) {}
    ~TempFile() { std::remove(path.c_str()); }
};

// A fresh folder of the test's own, removed with everything in it when the test ends.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        std::string pattern = testing::TempDir() + "veskarin_text_XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string readWhole(const std::string& path)
{
    std::unique_ptr<char[]> text(readFile(path.c_str()));
    return text ? std::string(text.get()) : std::string("<null>");
}

std::set<std::string> entryNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Every entry of a folder, in name order, each with its bytes: "name=bytes;".
std::string listing(const std::string& folder)
{
    std::string text;
    for (const std::string& name : entryNames(folder))
        text += name + "=" + readWhole(folder + "/" + name) + ";";
    return text;
}

// The lines of a file as every line-based reader sees them.
std::vector<Pieces> grammar(const std::string& text)
{
    std::vector<Pieces> lines;
    for (const std::string& line : split(text, '\n'))
        lines.push_back(split(trim(line), ':'));
    return lines;
}

TEST(Split, KeepsEveryPiece)
{
    struct Case {
        std::string text;
        char delimiter;
        Pieces pieces;
    };
    const Case cases[] = {
        {"", '\n', {""}},
        {"one line\n", '\n', {"one line", ""}},
        {"a\n\nb", '\n', {"a", "", "b"}},
        {"no delimiter", ':', {"no delimiter"}},
        {":lead", ':', {"", "lead"}},
        {"key", ':', {"key"}},
        {"key:", ':', {"key", ""}},
        {":", ':', {"", ""}},
        {"tile:1:2::3", ':', {"tile", "1", "2", "", "3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.text, c.delimiter), c.pieces) << '"' << c.text << '"';
}

TEST(Trim, RemovesOnlySpaceTabLineFeedAndCarriageReturn)
{
    struct Case {
        std::string text, trimmed, left, right;
    };
    const Case cases[] = {
        {" \t size:large \r\n", "size:large", "size:large \r\n", " \t size:large"},
        {" \t\r\n", "", "", ""},
        {"", "", "", ""},
        {"a  b", "a  b", "a  b", "a  b"},
        {"\vkey\f", "\vkey\f", "\vkey\f", "\vkey\f"},
        {" \vkey\f ", "\vkey\f", "\vkey\f ", " \vkey\f"},
        {"\xa0key", "\xa0key", "\xa0key", "\xa0key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(c.text), c.trimmed) << '"' << c.text << '"';
        EXPECT_EQ(ltrim(c.text), c.left) << '"' << c.text << '"';
        EXPECT_EQ(rtrim(c.text), c.right) << '"' << c.text << '"';
    }
}

TEST(ReadFile, GivesTheBytesAsStoredOrNull)
{
    TempFile crlf("crlf.txt"), lf("lf.txt"), empty("empty.txt"), nul("nul.txt");
    writeBytes(crlf.path, "font:a:b\r\nsize:large:12\r\n");
    writeBytes(lf.path, "font:a:b\nsize:large:12\n");
    writeBytes(empty.path, "");
    writeBytes(nul.path, std::string("before\0after", 12));

    EXPECT_EQ(readWhole(crlf.path), "font:a:b\r\nsize:large:12\r\n");
    EXPECT_EQ(grammar(readWhole(crlf.path)), grammar(readWhole(lf.path)));
    EXPECT_EQ(readWhole(empty.path), "");
    EXPECT_EQ(readWhole(nul.path), "before");
    EXPECT_EQ(readFile((testing::TempDir() + "missing.txt").c_str()), nullptr);
    EXPECT_EQ(readFile(testing::TempDir().c_str()), nullptr) << "a folder is not a readable file";
}

// A FIFO without a writer would block a plain open for ever; the checks run in a child with a
// time limit, so that a regression fails instead of hanging.
TEST(OpenDataFile, OpensOnlyRegularFilesAndNeverBlocks)
{
    TempFile regular("regular.txt"), fifo("fifo.txt"), socketFile("socket.txt");
    writeBytes(regular.path, "tileset:forest\n");
    ASSERT_EQ(mkfifo(fifo.path.c_str(), 0600), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    std::FILE* file = openDataFile(regular.path.c_str());
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fileExists(regular.path.c_str()));
    const std::string unreadable[] = {fifo.path, socketFile.path, "/dev/zero", "/dev/null", testing::TempDir(),
                                      testing::TempDir() + "missing.txt"};
    // Names every function that opened what it should not have.
    std::string opened = reportFromChild([&] {
        std::string report;
        for (const std::string& path : unreadable) {
            if (std::FILE* wrong = openDataFile(path.c_str())) {
                std::fclose(wrong);
                report += "openDataFile " + path + "\n";
            }
            if (char* text = readFile(path.c_str())) {
                delete[] text;
                report += "readFile " + path + "\n";
            }
            if (fileExists(path.c_str()))
                report += "fileExists " + path + "\n";
        }
        return report;
    });
    EXPECT_EQ(opened, "");
    close(listener);
}

// Opening a FIFO, even without blocking and only to look at it, lets a writer waiting on it go
// on, as opening a device runs whatever its open sets off: nothing but a regular file is opened.
TEST(OpenDataFile, NeverOpensAFifoAWriterWaitsOn)
{
    TempFile fifo("waited.txt");
    ASSERT_EQ(mkfifo(fifo.path.c_str(), 0600), 0);
    const char* path = fifo.path.c_str();
    const std::pair<const char*, std::function<bool()>> readers[] = {
        {"openDataFile",
         [&] {
             std::FILE* file = openDataFile(path);
             if (file)
                 std::fclose(file);
             return file != nullptr;
         }},
        {"readFile",
         [&] {
             std::unique_ptr<char[]> text(readFile(path));
             return text != nullptr;
         }},
        {"fileExists", [&] { return fileExists(path); }},
    };
    for (const auto& [name, opens] : readers) {
        BlockedWriter writer(fifo.path);
        ASSERT_TRUE(writer.waitsInOpen());
        EXPECT_FALSE(opens()) << name;
        EXPECT_FALSE(writer.wasWoken()) << name << " opened the FIFO";
    }
}

// Without /proc a data file is opened by its name, and still only when the first look found a
// regular file: a FIFO's writer stays waiting, a device or a folder reads as missing.
TEST(OpenDataFile, OpensWithoutProc)
{
    TempFile regular("unmounted.txt"), fifo("unmounted-fifo.txt");
    writeBytes(regular.path, "tileset:forest\n");
    ASSERT_EQ(mkfifo(fifo.path.c_str(), 0600), 0);
    BlockedWriter writer(fifo.path);
    ASSERT_TRUE(writer.waitsInOpen());
    const std::string unreadable[] = {fifo.path, "/dev/zero", "/dev/null", "/dev/tty", testing::TempDir()};
    const std::string report = reportWithoutProc([&] {
        std::string report = readWhole(regular.path);
        if (!fileExists(regular.path.c_str()))
            report += "<no fileExists>";
        for (const std::string& path : unreadable) {
            if (fileExists(path.c_str()) || std::unique_ptr<char[]>(readFile(path.c_str())))
                report += "opened " + path + "\n";
        }
        return report;
    });
    if (report == noPrivateMounts)
        GTEST_SKIP() << "no mount namespace of the test's own on this machine";
    EXPECT_EQ(report, "tileset:forest\n");
    EXPECT_FALSE(writer.wasWoken()) << "opened the FIFO";
}

TEST(WriteFile, RoundTripsAndFailsSilently)
{
    TempFile file("written.txt");
    writeFile(file.path.c_str(), "first\nsecond\n");
    EXPECT_TRUE(fileExists(file.path.c_str()));
    EXPECT_EQ(readWhole(file.path), "first\nsecond\n");

    writeFile(file.path.c_str(), "shorter\n");
    EXPECT_EQ(readWhole(file.path), "shorter\n");

    const std::string orphan = testing::TempDir() + "no-such-folder/map.txt";
    EXPECT_FALSE(fileExists(orphan.c_str()));
    writeFile(orphan.c_str(), "lost\n");
    EXPECT_FALSE(fileExists(orphan.c_str()));
}

// The default map is written through this: it must never replace or reach through anything
// already there.
TEST(CreateFile, WritesOnlyWhereNothingIsThere)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string fresh = folder.path + "/fresh.txt", existing = folder.path + "/existing.txt",
                      target = folder.path + "/target.txt", link = folder.path + "/link.txt",
                      outside = folder.path + "/outside.txt", dangling = folder.path + "/dangling.txt",
                      fifo = folder.path + "/fifo.txt";
    writeBytes(existing, "kept\n");
    writeBytes(target, "target kept\n");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), dangling.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    mode_t previousMask = umask(022);
    createFile(fresh.c_str(), "tileset:forest\n");
    umask(previousMask);
    EXPECT_EQ(readWhole(fresh), "tileset:forest\n");
    struct stat info;
    ASSERT_EQ(lstat(fresh.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "0666 less the umask, as fopen gives";

    // In a child, since opening a FIFO for writing could wait for a reader.
    std::string written = reportFromChild([&] {
        for (const std::string& taken : {existing, link, dangling, fifo})
            createFile(taken.c_str(), "default\n");
        createFile((folder.path + "/no-such-folder/new.txt").c_str(), "default\n");
        return std::string("done");
    });
    EXPECT_EQ(written, "done");
    EXPECT_EQ(readWhole(existing), "kept\n");
    EXPECT_EQ(readWhole(target), "target kept\n");
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(lstat(dangling.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(lstat(outside.c_str(), &info), 0) << "written through the dangling link";
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_NE(lstat((folder.path + "/no-such-folder").c_str(), &info), 0);
    const std::set<std::string> made = {"dangling.txt", "existing.txt", "fifo.txt",
                                        "fresh.txt",    "link.txt",     "target.txt"};
    EXPECT_EQ(entryNames(folder.path), made) << "a temporary file is left";
}

// The text is written under a temporary name and put at the final one only when it is whole,
// never over anything there by then. In a child that ignores SIGXFSZ, as the game does: a write
// past a file-size limit then fails, or comes back short, and the game goes on. Whatever comes,
// the name holds the whole text or what another process put there, and no temporary file is
// left; the next call, with nothing in its way, writes the whole text where the name is free.
TEST(CreateFile, LeavesTheWholeTextOrWhatIsThereAndNothingElse)
{
    const std::string text = "tileset:forest\nbackcolour:0.000000:0.000000:0.000000\n";
    const std::string theirs = "tileset:theirs\n";
    struct Case {
        const char* what;
        rlim_t sizeLimit;
        bool theirsAsWeClose;
        int linkError, renameError;
        std::string after;
    };
    const rlim_t none = RLIM_INFINITY;
    const Case cases[] = {
        {"whole", none, false, 0, 0, "map.txt=" + text + ";"},
        {"file-size limit 0", 0, false, 0, 0, ""},
        {"file-size limit 20", 20, false, 0, 0, ""},
        {"theirs put at the name as we close", none, true, 0, 0, "map.txt=" + theirs + ";"},
        {"theirs put at the name as we close a cut write", 20, true, 0, 0, "map.txt=" + theirs + ";"},
        {"no hard links", none, false, EPERM, 0, "map.txt=" + text + ";"},
        {"no hard links, cut", 20, false, EPERM, 0, ""},
        {"no hard links, theirs as we close", none, true, EPERM, 0, "map.txt=" + theirs + ";"},
        // Nothing then moves a file to a name without replacing what may be there by then.
        {"neither hard links nor RENAME_NOREPLACE", none, false, EPERM, EINVAL, ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string name = folder.path + "/map.txt", theirPart = folder.path + "/their.part";
        if (c.theirsAsWeClose)
            writeBytes(theirPart, theirs);
        const std::string report = reportFromChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            seam::linkError = c.linkError;
            seam::renameError = c.renameError;
            if (c.theirsAsWeClose) {
                seam::theirFile = theirPart.c_str();
                seam::theirName = name.c_str();
            }
            const rlimit limited {c.sizeLimit, RLIM_INFINITY}, lifted {RLIM_INFINITY, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
                return std::string("<no limit>");
            createFile(name.c_str(), text.c_str());
            seam::theirFile = nullptr;
            if (setrlimit(RLIMIT_FSIZE, &lifted) != 0)
                return std::string("<limit stays>");
            std::string report = listing(folder.path) + " then ";
            seam::linkError = seam::renameError = 0;
            createFile(name.c_str(), text.c_str());
            return report + listing(folder.path);
        });
        const std::string next = c.theirsAsWeClose ? c.after : "map.txt=" + text + ";";
        EXPECT_EQ(report, c.after + " then " + next) << c.what;
    }
}

TEST(StaysInFolder, RefusesAbsoluteNamesAndParentSegments)
{
    struct Case {
        std::string name;
        bool stays;
    };
    const Case cases[] = {
        {"forest", true},
        {"house/main", true},
        {"", true},
        {"./room", true},
        {"a//b", true},
        {"..hidden", true},
        {"a..b/c..", true},
        {".../x", true},
        {"..", false},
        {"../x", false},
        {"../../x", false},
        {"house/../main", false},
        {"house/..", false},
        {"/abs", false},
        {"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staysInFolder(c.name), c.stays) << '"' << c.name << '"';
}

}  // namespace
