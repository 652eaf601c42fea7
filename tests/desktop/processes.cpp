#include "processes.h"

#include <fstream>
#include <string>

bool ProcessGone(pid_t pid)
{
    if (pid <= 0)
        return true;
    // The state follows the command's closing parenthesis.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    return state == 'Z' || state == 'X';
}
