// Hooks of the engine's built-in unit tests. The player carries no built-in tests: these do
// nothing, so that callers need no build switches.
#pragma once

#include <string>

#include "Runtime/Utilities/LogAssert.h"

void RunUnitTestsIfRequiredAndExit();
void ExpectLogMessageTriggeredByTest(LogType type, const char* message);
bool RunUnitTests(const std::string& filter);
