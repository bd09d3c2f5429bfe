// Named profiler samples around stretches of work. Each stage declares one static
// ProfilerInformation and opens it with PROFILER_AUTO or profiler_begin/profiler_end; without an
// active profiler these do nothing.
#pragma once

#include <cstdint>

class Object;

struct ProfilerInformation
{
    const char* name;
    uint16_t group;
    uint16_t flags;
    // Whether samples of this kind are currently recorded.
    bool isWarningEnabled;

    ProfilerInformation(const char* sampleName, uint16_t sampleGroup, uint16_t sampleFlags = 0)
        : name(sampleName), group(sampleGroup), flags(sampleFlags), isWarningEnabled(false) {}
};

void profiler_begin(ProfilerInformation* information, const Object* object);
void profiler_end();
void profiler_begin_thread_safe(ProfilerInformation* information, const Object* object);
void profiler_end_thread_safe();
void profiler_initialize_thread(const char* name, bool separateBeginEnd);
void profiler_cleanup_thread();
void profiler_set_active_seperate_thread(bool active);
void profiler_begin_frame_seperate_thread(int mode);
void profiler_end_frame_seperate_thread(int frameIndex);

struct ProfilerAutoObject
{
    ProfilerAutoObject(ProfilerInformation* information, const Object* object) { profiler_begin(information, object); }
    ~ProfilerAutoObject() { profiler_end(); }
};

#define PROFILER_INFORMATION(variable, name, group) static ProfilerInformation variable(name, group)
#define PROFILER_AUTO(information, object) ProfilerAutoObject profilerAuto##__LINE__(&information, object)
#define PROFILER_BEGIN(information, object) profiler_begin(&information, object)
#define PROFILER_END profiler_end()
