// SPDX-License-Identifier: MIT
#pragma once

// Instruction counts of the program against its floor, side by side in one
// run, by callgrind: the stable figure, where times move with the machine.
//
// The benchmark starts itself again under valgrind with the arguments it is
// given; there, each figure's step runs a few times to warm up, callgrind's
// counters are zeroed, the step runs `iterations` times and the counts are
// dumped under the figure's name. The parent reads the dumps and prints, for
// each figure, the program's and the floor's instructions per step and their
// ratio.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>
#include <vector>

namespace bench {

inline bool UnderCallgrind() { return RUNNING_ON_VALGRIND != 0; }

// Under callgrind: the instructions of `iterations` steps, dumped as `name`.
template <class Step> void CountInstructions(const std::string& name, int iterations, Step&& step)
{
    for (int i = 0; i < 3; ++i)
        step();
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < iterations; ++i)
        step();
    CALLGRIND_DUMP_STATS_AT(name.c_str());
}

// The same, with `setup` run before each step and left out of the count.
template <class Setup, class Step>
void CountInstructions(const std::string& name, int iterations, Setup&& setup, Step&& step)
{
    for (int i = 0; i < 3; ++i) {
        setup();
        step();
    }
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < iterations; ++i) {
        CALLGRIND_TOGGLE_COLLECT;
        setup();
        CALLGRIND_TOGGLE_COLLECT;
        step();
    }
    CALLGRIND_DUMP_STATS_AT(name.c_str());
}

// Under callgrind: marks `figure` as one whose floor shows other pixels than
// the program; its ratio is left out.
inline void MarkPixelsDiffer(const std::string& figure)
{
    CALLGRIND_DUMP_STATS_AT((figure + "/pixels differ").c_str());
}

// Starts `self` with `arguments` under callgrind and returns the instructions
// of each dump by its name; empty when valgrind is missing or the run failed.
inline std::map<std::string, double> RunUnderCallgrind(
    const std::string& self, const std::vector<std::string>& arguments)
{
    char folder[] = "/tmp/instructions.XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string out = std::string(folder) + "/cg.out";
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> words = { "valgrind", "--tool=callgrind",
            "--callgrind-out-file=" + out, "--dump-instr=no", self };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stderr))
            _exit(126);
        execvp("valgrind", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, double> counts;
    const bool ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (int part = 1; ran; ++part) {
        std::ifstream dump(out + "." + std::to_string(part));
        if (!dump)
            break;
        std::string line, name;
        double total = -1;
        const std::string trigger = "desc: Trigger: Client Request: ";
        while (std::getline(dump, line)) {
            if (line.compare(0, trigger.size(), trigger) == 0)
                name = line.substr(trigger.size());
            else if (line.compare(0, 7, "totals:") == 0)
                total = std::strtod(line.c_str() + 7, nullptr);
        }
        if (!name.empty() && total >= 0)
            counts[name] = total;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return counts;
}

// Prints each figure's instructions per step, program beside floor. The dumps
// are named "<figure>/program" and "<figure>/floor".
inline int PrintInstructionRatios(const char* title, const std::map<std::string, double>& counts,
    const std::vector<std::string>& figures, int iterations)
{
    if (counts.empty()) {
        std::printf("%s: no instruction counts (is valgrind installed?)\n", title);
        return 1;
    }
    std::printf("%-34s %14s %14s %8s\n", title, "program", "floor", "ratio");
    for (const std::string& figure : figures) {
        if (counts.contains(figure + "/pixels differ")) {
            std::printf("%-34s %14s\n", figure.c_str(), "(the floor's pixels differ: a finding)");
            continue;
        }
        const auto program = counts.find(figure + "/program");
        const auto floor = counts.find(figure + "/floor");
        if (program == counts.end() || floor == counts.end()) {
            std::printf("%-34s %14s\n", figure.c_str(), "(no count)");
            continue;
        }
        std::printf("%-34s %14.0f %14.0f %8.3f\n", figure.c_str(), program->second / iterations,
            floor->second / iterations, program->second / floor->second);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace bench
