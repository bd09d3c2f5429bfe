// Runs a player command line whose log goes to a file, and answers its exit status (-1 when it
// did not exit) with the log's text: the player tests' one way of starting the executable.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The text of a player's log file, empty when there is none.
inline std::string ReadPlayerLog(const std::string& logFile)
{
    std::ifstream stream(logFile);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline int RunPlayerCommand(const std::string& command, const std::string& logFile, std::string& log)
{
    const int status = system(command.c_str());
    log = ReadPlayerLog(logFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
