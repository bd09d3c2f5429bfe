// The script runtime's embedding headers, plus the few exports the installed runtime has but
// does not declare. Include only from .cpp files: these headers are large.
#pragma once

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-dl-fallback.h>

#include "Runtime/Mono/MonoRuntimeAdditions.h"

extern "C"
{
// Exported by the runtime library without a public declaration.
void mono_set_defaults(int verboseLevel, unsigned int optimizations);
unsigned int mono_parse_default_optimizations(const char* text);
char* mono_pmip(void* address);
// An attached thread that blocks outside script code marks the wait, so that a collection does
// not wait for it to reach a safe point.
void* mono_threads_enter_gc_safe_region(void** stackData);
void mono_threads_exit_gc_safe_region(void* cookie, void** stackData);
// Engine code that works with script objects and the runtime's metadata marks it (see
// MonoThreadStates.h); a thread already running gets a null cookie.
void* mono_threads_enter_gc_unsafe_region(void** stackData);
void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
}

// The runtime frees the texts it hands out with its own allocator.
inline void g_free(void* block) { mono_free(block); }
