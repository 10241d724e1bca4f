#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a piece of a test in a child process and gives back the text the child reports, so that
// a load that blocks fails within a time limit instead of hanging the run, and so that a load
// can run as a user who, unlike root, is refused files by their mode.

// Long enough for the sanitizer build on a loaded machine; a data load takes milliseconds.
constexpr unsigned childTimeLimit = 20;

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
