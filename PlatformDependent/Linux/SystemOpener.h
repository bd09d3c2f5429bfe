// Opening a URL or a file with the desktop's default handler: "xdg-open" started directly with
// an argument vector, so no shell ever reads the text. Tests replace the spawn step.
#pragma once

#include <string>

// Starts the handler for one argument without waiting for it; false when it could not start.
bool OpenWithSystemHandler(const std::string& argument);

// The step that starts a program: the program name searched on PATH and its argument vector
// (argv[0] is the program, the list ends with null). Null restores the real spawn.
typedef bool (*SystemOpenerSpawnFunction)(const char* program, char* const* argv);
void SetSystemOpenerSpawnFunction(SystemOpenerSpawnFunction spawn);
