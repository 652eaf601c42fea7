// SPDX-License-Identifier: MIT
#pragma once

// The command line that the probes that time programs from outside share:
// --runs N, --no-header, --label TEXT and the programs as NAME=PROGRAM, the
// first one measured, the others its floors. A probe's own options are asked
// of it first.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct TProbeOptions {
    int Runs = 0;
    bool Header = true;
    std::string Label;
    struct TNamed {
        std::string Name, Path;
    };
    std::vector<TNamed> Programs;
};

[[noreturn]] inline void ProbeUsage(const char* usage)
{
    std::fprintf(stderr, "usage: %s\n", usage);
    std::exit(2);
}

// `own` is given each argument and the index of the next one, which it moves
// past the values it takes, and says whether the argument was its own. Any
// other argument, or no program, prints `usage` and ends the probe.
inline TProbeOptions ParseProbeOptions(int argc, char* argv[], int runs, const char* usage,
    const std::function<bool(const std::string&, int&)>& own)
{
    TProbeOptions options;
    options.Runs = runs;
    for (int i = 1; i < argc;) {
        const std::string argument = argv[i++];
        if (own(argument, i))
            continue;
        if (argument == "--runs" && i < argc)
            options.Runs = std::max(1, std::atoi(argv[i++]));
        else if (argument == "--no-header")
            options.Header = false;
        else if (argument == "--label" && i < argc)
            options.Label = argv[i++];
        else if (const auto equals = argument.find('='); equals != std::string::npos && equals > 0)
            options.Programs.push_back({ argument.substr(0, equals), argument.substr(equals + 1) });
        else
            ProbeUsage(usage);
    }
    if (options.Programs.empty())
        ProbeUsage(usage);
    return options;
}

} // namespace bench
