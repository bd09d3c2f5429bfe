// The calling thread attached to the script runtime for one callback from one of the kit's
// threads (the mixer running script filters, the stream thread reading script-filled clips); the
// main thread is attached already and is left alone.
#pragma once

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Threads/Thread.h"

class AudioScriptThreadScope
{
public:
    explicit AudioScriptThreadScope(MonoDomain* domain)
        : m_Handle(!Thread::CurrentThreadIsMainThread() && domain != nullptr ? AttachMonoThread(domain) : nullptr) {}
    ~AudioScriptThreadScope()
    {
        if (m_Handle != nullptr)
            DetachMonoThread(m_Handle);
    }
    AudioScriptThreadScope(const AudioScriptThreadScope&) = delete;
    AudioScriptThreadScope& operator=(const AudioScriptThreadScope&) = delete;

private:
    void* m_Handle;
};
