// Registration of the application family's internal calls, and the native end of the script
// log callback.
#pragma once

#include <string>

void ExportKorvaEngineApplication();

// Hands one logged message to the script method "CallLogCallback" of Application.
void LogCallbackImplementation(const std::string& condition, const std::string& stackTrace, int type);
