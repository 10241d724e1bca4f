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

// CPU time, in seconds, that they have used so far.
inline double mixingThreadCpuSeconds()
{
    const std::string mainThread = std::to_string(getpid());
    double ticks = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == mainThread)
            continue;
        std::ifstream in(task.path() / "stat");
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
    const std::string mainThread = std::to_string(getpid());
    double nanoseconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == mainThread)
            continue;
        // Time on the CPU, time waiting for it, and the times it ran, in that order.
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        double waiting = 0;
        if (!(in >> onCpu >> waiting))
            return -1;
        nanoseconds += waiting;
    }
    return nanoseconds / 1e9;
}
