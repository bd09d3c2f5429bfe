// The player's unit-test hooks: no built-in tests to run.
#include "Runtime/Utilities/Testing.h"

void RunUnitTestsIfRequiredAndExit() {}
void ExpectLogMessageTriggeredByTest(LogType, const char*) {}
bool RunUnitTests(const std::string&) { return false; }
