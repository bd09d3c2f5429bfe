// The player runs without an active profiler until one is started: every sample call returns
// at once.
#include "Runtime/Profiler/Profiler.h"

void profiler_begin(ProfilerInformation*, const Object*) {}
void profiler_end() {}
void profiler_begin_thread_safe(ProfilerInformation*, const Object*) {}
void profiler_end_thread_safe() {}
void profiler_initialize_thread(const char*, bool) {}
void profiler_cleanup_thread() {}
void profiler_set_active_seperate_thread(bool) {}
void profiler_begin_frame_seperate_thread(int) {}
void profiler_end_frame_seperate_thread(int) {}
