// The profiler's side of the sample and frame calls: installs the table that sends them to the
// calling thread's recorder and to the frame collection.
#pragma once

// Idempotent; called when the first recorder is made, on the main thread.
void InstallProfilerHooks();
