// Global preferences: a few machine-wide values shared by every game of the engine on this
// machine, kept under one fixed application identifier and written to disk at once.
#pragma once

#include <string>

extern const char kPrefsAppID[];

void SetGlobalPreference(const std::string& key, const std::string& value);
void SetGlobalBoolPreference(const std::string& key, bool value);
std::string GetGlobalPreference(const std::string& key);
// True for a stored "yes", false for "no", otherwise the default.
bool GetGlobalBoolPreference(const std::string& key, bool defaultValue);
