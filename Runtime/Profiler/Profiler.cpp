// The engine-wide sample entry points. Each hands the call to the profiler's installed hooks and
// returns at once while none are installed, so unprofiled code pays one check.
#include "Runtime/Profiler/Profiler.h"

#include <atomic>

namespace
{
// Installed on the main thread while other threads may already open samples.
std::atomic<const ProfilerHooks*> gHooks{nullptr};

const ProfilerHooks* Hooks()
{
    return gHooks.load(std::memory_order_acquire);
}
}

void profiler_install_hooks(const ProfilerHooks* hooks)
{
    gHooks.store(hooks, std::memory_order_release);
}

void profiler_begin(ProfilerInformation* information, const Object* object)
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->beginSample(information, object);
}

void profiler_end()
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->endSample();
}

void profiler_begin_thread_safe(ProfilerInformation* information, const Object* object)
{
    profiler_begin(information, object);
}

void profiler_end_thread_safe()
{
    profiler_end();
}

void profiler_initialize_thread(const char*, bool)
{
    // The player records only its main thread; other threads register no recorder.
}

void profiler_cleanup_thread()
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->cleanupThread();
}

void profiler_begin_frame()
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->beginFrame();
}

void profiler_end_frame()
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->endFrame();
}

void profiler_start_mode(ProfilerMode mode)
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->startMode(mode);
}

void profiler_end_mode(ProfilerMode mode)
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->endMode(mode);
}

void profiler_set_active_seperate_thread(bool active)
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->setActiveSeparateThread(active);
}

void profiler_begin_frame_seperate_thread(int mode)
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->beginFrameSeparateThread(mode);
}

void profiler_end_frame_seperate_thread(int frameIndex)
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->endFrameSeparateThread(frameIndex);
}

void profiler_disable_sampling_seperate_thread()
{
    if (const ProfilerHooks* hooks = Hooks())
        hooks->disableSamplingSeparateThread();
}
