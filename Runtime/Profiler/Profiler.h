// Named profiler samples around stretches of work. Each stage declares one static
// ProfilerInformation and opens it with PROFILER_AUTO or profiler_begin/profiler_end; without an
// active profiler these return at once. The calls live with the engine's lowest layer; the
// profiler above it installs the recorder they reach (ProfilerHooks).
#pragma once

#include <cstdint>

class Object;

// The area a sample belongs to; stored in frames, so the numbers must not change.
enum ProfilerGroup
{
    kProfilerRender = 0,
    kProfilerScripts = 1,
    kProfilerGUI = 2,
    kProfilerPhysics = 3,
    kProfilerAnimation = 4,
    kProfilerAI = 5,
    kProfilerAudio = 6,
    kProfilerParticles = 7,
    kProfilerNetwork = 8,
    kProfilerLoading = 9,
    kProfilerOther = 10,
    kProfilerGC = 11,
    kProfilerVSync = 12,
    kProfilerOverhead = 13,
    kProfilerPlayerLoop = 14
};

enum ProfilerMode
{
    kProfilerEnabled = 1,
    kProfilerGame = 2,
    kProfilerDeepScripts = 4
};

// The static description of one kind of sample. The name is not owned.
struct ProfilerInformation
{
    const char* name;
    uint16_t group;
    // 0 engine sample, 1 script method called by the engine, 2 script method in deep mode.
    uint8_t flags;
    // Costly work: every occurrence is listed in the frame's warning samples.
    uint8_t isWarning;

    ProfilerInformation(const char* sampleName, uint16_t sampleGroup, bool warning = false)
        : name(sampleName), group(sampleGroup), flags(0), isWarning(warning ? 1 : 0) {}
    ProfilerInformation(const char* sampleName, uint16_t sampleGroup, uint8_t sampleFlags, bool warning)
        : name(sampleName), group(sampleGroup), flags(sampleFlags), isWarning(warning ? 1 : 0) {}

    // The form used in stored frames: group in bits 16 to 31, flags in 8 to 15, warning in 0 to 7.
    uint32_t GetPackedFlags() const { return (uint32_t)group * 65536u + (uint32_t)flags * 256u + isWarning; }
};

void profiler_begin(ProfilerInformation* information, const Object* object);
void profiler_end();
void profiler_begin_thread_safe(ProfilerInformation* information, const Object* object);
void profiler_end_thread_safe();
void profiler_initialize_thread(const char* name, bool separateBeginEnd);
void profiler_cleanup_thread();
void profiler_begin_frame();
void profiler_end_frame();
void profiler_start_mode(ProfilerMode mode);
void profiler_end_mode(ProfilerMode mode);
void profiler_set_active_seperate_thread(bool active);
void profiler_begin_frame_seperate_thread(int mode);
void profiler_end_frame_seperate_thread(int frameIndex);
void profiler_disable_sampling_seperate_thread();

// Where the sample and frame calls go. The profiler installs its table when it makes its first
// recorder; until then every call returns at once. The table must outlive every call.
struct ProfilerHooks
{
    void (*beginSample)(ProfilerInformation* information, const Object* object);
    void (*endSample)();
    void (*cleanupThread)();
    void (*beginFrame)();
    void (*endFrame)();
    void (*startMode)(ProfilerMode mode);
    void (*endMode)(ProfilerMode mode);
    void (*setActiveSeparateThread)(bool active);
    void (*beginFrameSeparateThread)(int mode);
    void (*endFrameSeparateThread)(int frameIndex);
    void (*disableSamplingSeparateThread)();
};
void profiler_install_hooks(const ProfilerHooks* hooks);

struct ProfilerAutoObject
{
    ProfilerAutoObject(ProfilerInformation* information, const Object* object) { profiler_begin(information, object); }
    ~ProfilerAutoObject() { profiler_end(); }
    ProfilerAutoObject(const ProfilerAutoObject&) = delete;
    ProfilerAutoObject& operator=(const ProfilerAutoObject&) = delete;
};

#define KORVA_PROFILER_CONCAT_INNER(a, b) a##b
#define KORVA_PROFILER_CONCAT(a, b) KORVA_PROFILER_CONCAT_INNER(a, b)

#define PROFILER_INFORMATION(variable, name, group) static ProfilerInformation variable(name, group)
#define PROFILER_AUTO(information, object) ProfilerAutoObject KORVA_PROFILER_CONCAT(profilerAuto, __LINE__)(&information, object)
#define PROFILER_BEGIN(information, object) profiler_begin(&information, object)
#define PROFILER_END profiler_end()
