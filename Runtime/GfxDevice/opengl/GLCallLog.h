// A test double of the GL library: counts the OpenGL calls a program makes while recording is
// on, by name, so tests and benchmarks can see which calls the device's shadow state lets through.
// The counting entry points are defined in GLCallInterposer.h, which one file per program
// includes; they stand in front of the GL library's own and forward to them.
#pragma once

#include <cstdint>
#include <vector>

namespace GLCallLog
{
// Empties the counts and starts counting.
void Start();
void Stop();
int Count(const char* name);
int Total();
// Called by every counting entry point.
void Record(const char* name);

// The integer arguments of every recorded call of a function that logs them (draw calls and
// buffer uploads), in call order.
const std::vector<std::vector<intptr_t>>& Arguments(const char* name);
void RecordArguments(const char* name, std::vector<intptr_t> arguments);

// The next call of the function fails as the driver may fail it (a map returns null); only
// functions that can fail honour it.
void FailNext(const char* name);
bool ConsumeFailure(const char* name);
}
