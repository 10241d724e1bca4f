#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a piece of a test in a child process and gives back the text the child reports, so that
// a load that blocks fails within a time limit instead of hanging the run, and so that a load
// can run as a user who, unlike root, is refused files by their mode.

// Long enough for the sanitizer build's longest load, ten minutes of music decoded in a few
// seconds, on a machine busy enough to give it a tenth of a processor; a map loads in
// milliseconds.
constexpr unsigned childTimeLimit = 60;

// The unprivileged user the tests run loaders as ("nobody" on Debian).
constexpr uid_t nobodyId = 65534;

enum class ChildUser { same, nobody };

// The child's report, or "<blocked>" when the time limit ended it, or another "<...>" when it
// could not run or ended abnormally. The body must not use gtest assertions: the parent asserts
// on the report.
inline std::string reportFromChild(const std::function<std::string()>& body, ChildUser user = ChildUser::same)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "<no pipe>";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return "<no fork>";
    }
    if (child == 0) {
        close(ends[0]);
        alarm(childTimeLimit);
        std::string report;
        if (user == ChildUser::nobody
            && (setgroups(0, nullptr) != 0 || setresgid(nobodyId, nobodyId, nobodyId) != 0
                || setresuid(nobodyId, nobodyId, nobodyId) != 0))
            report = "<could not become nobody>";
        else
            report = body();
        for (size_t sent = 0; sent < report.size();) {
            ssize_t wrote = write(ends[1], report.data() + sent, report.size() - sent);
            if (wrote <= 0)
                _exit(1);
            sent += size_t(wrote);
        }
        // Skips the parent's exit handlers, the test framework's and the leak checker's.
        _exit(0);
    }

    close(ends[1]);
    std::string report;
    char buffer[512];
    for (;;) {
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got > 0)
            report.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "<blocked>"
                                           : "<killed by signal " + std::to_string(WTERMSIG(status)) + ">";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<failed>";
    return report;
}

// What reportWithoutProc gives where the machine allows no mount namespace of the test's own;
// the test then skips.
constexpr const char* noPrivateMounts = "<no mount namespace>";

// Runs the body as reportFromChild does, but in a mount namespace of the child's own in which
// /proc is not mounted: the game's view of a chroot that lacks /proc, or of a PID namespace
// whose /proc was never mounted. The namespace is private, so the unmount reaches no other
// process. Refused without privilege, or where namespaces are turned off.
inline std::string reportWithoutProc(const std::function<std::string()>& body)
{
    return reportFromChild([&] {
        const bool hidden = unshare(CLONE_NEWNS) == 0
            && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && umount2("/proc", MNT_DETACH) == 0 && access("/proc/self", F_OK) != 0;
        return hidden ? body() : std::string(noPrivateMounts);
    });
}

// A writer waiting on the other end of a FIFO. Its open returns only once something opens the
// FIFO for reading, even for an instant, so a test can tell whether a loader opened a path at
// all, not merely whether it read from it.
class BlockedWriter
{
public:
    explicit BlockedWriter(const std::string& fifo)
    {
        std::fflush(nullptr);
        writer = fork();
        if (writer == 0) {
            alarm(childTimeLimit);
            _exit(open(fifo.c_str(), O_WRONLY) >= 0 ? 0 : 1);
        }
        // Seen in its open a while on end, so that it waits for a reader there and is not just
        // passing through the path lookup, where a reader's open would not wake it. Had it not
        // got that far, a loader that opens the FIFO would go unnoticed, never a good one blamed.
        for (int tries = 0, seen = 0; writer > 0 && seen < settledPolls && tries < 5000; ++tries) {
            seen = waitsInOpen() ? seen + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    BlockedWriter(const BlockedWriter&) = delete;
    BlockedWriter& operator=(const BlockedWriter&) = delete;
    ~BlockedWriter()
    {
        if (writer <= 0)
            return;
        kill(writer, SIGKILL);
        reap(0);
    }

    // In its open and not running: the kernel names the call a process waits in.
    bool waitsInOpen() const
    {
        std::ifstream calls("/proc/" + std::to_string(writer) + "/syscall");
        long call = -1;
        return writer > 0 && calls >> call && call == SYS_openat;
    }

    // Whether something opened the FIFO: the writer's open then returns and it ends. A wake-up
    // may reach it a moment after the reader's open has returned, so it is given a while.
    bool wasWoken()
    {
        for (int polls = 0; polls < wakePolls; ++polls) {
            if (reap(WNOHANG))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    static constexpr int settledPolls = 20;
    static constexpr int wakePolls = 250;

    bool reap(int options)
    {
        pid_t ended;
        while ((ended = waitpid(writer, nullptr, options)) < 0 && errno == EINTR) { }
        if (ended == writer)
            writer = -1;
        return writer < 0;
    }

    pid_t writer = -1;
};
