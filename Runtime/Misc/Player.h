// The player's life: process entry, the choice of the data folder, the engine start without and
// with graphics, the display settings, the hand-over to the first level and the frame loop, and
// the ordered, cancellable quit and shutdown. Main thread only.
#pragma once

#include <string>

extern bool g_PopUpWindow;
extern bool gIsConfiguring;

// The data file with the global managers and level 0.
extern const char* const kMainData;

int PlayerMain(int argc, const char** argv);
// Returns only on success; every failure prints its line and ends the process with status 1.
void SetupKorvaPlayer(bool batchmode, int argc, const char** argv);
// The windowed start-up with the process's arguments, as the application delegate makes it.
void SetupKorvaPlayerFromApplication();

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder);
bool PlayerInitEngineGraphics(bool batchmode);
void AddPathRemapsForBuiltinResources(const std::string& contentsFolder);
bool InitializeEngineNoGraphics();
// Once the settings are read: the editor connection with its log forwarding in a development
// build, else one console line; then the profiler's end of the connection.
void StartPlayerConnection(const std::string& dataFolder);
bool InitializeEngineGraphics(bool batchmode);
void CleanupEngine();
bool SwitchToStandaloneDefaultSettings();
bool SwitchToBatchmode();

void RuntimeInitialize();
void RuntimeCleanup();

// False when a script cancelled the quit.
bool NotifyPlayerQuit(bool forceQuit);
// False when the quit was cancelled; then nothing was torn down.
bool PlayerCleanup(bool cleanupEverything, bool forceQuit);
// Returns false only when the quit was cancelled; otherwise the process ends inside it.
bool DoQuit();

std::string GetApplicationNativeLibsPath();
// "4.3.3f1" and the build's source revision: "4.3.3f1 (0123456789ab)".
std::string GetEngineVersionText();
