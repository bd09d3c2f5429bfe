// Reporting the pending OpenGL errors of the current context, each with the caller's file and
// line; a flood of errors is cut short.
#pragma once

// Reads the next pending error (glGetError by default); 0 means none.
typedef unsigned int (*GLErrorReader)();

// Logs every pending error as an assertion, the text after `prefix` + ": " when one is given; at
// most 11 in one call, after which it says so and leaves the rest pending.
void CheckOpenGLError(const char* prefix, const char* file, long line, GLErrorReader readError = nullptr);
