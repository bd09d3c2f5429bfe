// The command line, stored once at start-up and queried by option name ("-" followed by the
// name, letter case ignored). Batch mode and automated runs are decided at once.
#pragma once

#include <string>
#include <vector>

void SetupArgv(int argc, const char** argv);
bool HasARGV(const std::string& name);
std::vector<std::string> GetValuesForARGV(const std::string& name);
std::string GetFirstValueForARGV(const std::string& name);
std::vector<std::string> GetAllArguments();
void PrintARGV();

bool IsBatchmode();
void SetIsBatchmode(bool batchmode);
bool IsHumanControllingUs();
// Logs a non-empty error; in batch mode then ends the process with exit status 1.
void CheckBatchModeErrorString(const std::string& error);

void SetRelaunchApplicationArguments(const std::vector<std::string>& arguments);
std::vector<std::string> GetRelaunchApplicationArguments();
