// How game-service results reach scripts: static methods of GameCenterPlatform called by name,
// either at once on the thread that has the result (attached to the script domain for the
// call) or queued and called on the main thread, one per frame, at the end of the player loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Runtime/Mono/MonoTypes.h"

// One queued call; the name has static lifetime.
struct GcCallback
{
    const char* name;
    int32_t argument;
};

// The argument of a queued call made without one.
const int32_t kGcCallbackNoArgument = -1000;

// The calling thread attached to the script domain for a scope, unless it is the main thread.
class GcScriptThreadScope
{
public:
    GcScriptThreadScope();
    ~GcScriptThreadScope();
    GcScriptThreadScope(const GcScriptThreadScope&) = delete;
    GcScriptThreadScope& operator=(const GcScriptThreadScope&) = delete;

private:
    void* m_Handle;
};

namespace GameCenter
{
// The domain that foreign threads attach to, captured when the local user is first made.
void CaptureScriptDomain();
MonoDomain* GetScriptDomain();

// klass.name on the instance (null for a static method) with its exception logged, on a thread
// attached for the call.
void CallByName(MonoClass* klass, MonoObject* instance, const char* name, void** arguments, int count);

// GameCenterPlatform.name(record or object, value): a record is passed by address.
void TriggerCallback(const char* name, void* recordOrObject, int value);
void TriggerCallback(const char* name, MonoArray* array);
void TriggerCallback(const char* name, int value);
void TriggerCallbackOnMainThread(const char* name);
void TriggerCallbackOnMainThread(const char* name, int value);

// Engine objects (the textures of photos and images) are made on the main thread: work for
// them that arrives on another thread waits for the end of the frame; on the main thread it
// runs at once.
void RunOnMainThread(std::function<void()> work);

// The end of the frame: the work waiting for the main thread, then the front queued call.
void ExecuteGameCenterCallbacks();

size_t GetQueuedCallbackCount();
// Drops every queued call and waiting work (before the script domain goes away).
void ClearGameCenterCallbacks();
}
