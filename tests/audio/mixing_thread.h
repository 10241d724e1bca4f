#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// What the kernel says of the threads of this process other than the main one: the engine's
// mixing thread, while a test plays (neither ALSA's file plugin nor the tests' devices start
// threads of their own).

// Their folders in /proc.
inline std::vector<std::filesystem::path> mixingThreads()
{
    const std::string mainThread = std::to_string(getpid());
    std::vector<std::filesystem::path> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() != mainThread)
            threads.push_back(task.path());
    }
    return threads;
}

// CPU time, in seconds, that they have used so far.
inline double mixingThreadCpuSeconds()
{
    double ticks = 0;
    for (const auto& thread : mixingThreads()) {
        std::ifstream in(thread / "stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name is in parentheses and may hold anything; after it come the fields
        // from the third on, of which utime and stime are the 14th and 15th.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        const std::vector<std::string> fields{std::istream_iterator<std::string>(rest),
                                              std::istream_iterator<std::string>()};
        if (fields.size() > 12)
            ticks += std::stod(fields[11]) + std::stod(fields[12]);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// How long, in seconds, they have waited to run while they could have run: on a busy machine,
// how late they were for want of a processor. Negative when the kernel does not say.
inline double mixingThreadRunDelaySeconds()
{
    double nanoseconds = 0;
    for (const auto& thread : mixingThreads()) {
        // Time on the CPU, then time waiting for it.
        std::ifstream in(thread / "schedstat");
        double onCpu = 0;
        double waiting = 0;
        if (!(in >> onCpu >> waiting))
            return -1;
        nanoseconds += waiting;
    }
    return nanoseconds / 1e9;
}
