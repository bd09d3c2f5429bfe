// The runtime build's additions over the installed runtime's public interface: host name,
// security switches, class tests, command-line arguments, plug-in look-up and back traces.
#include "Runtime/Mono/MonoRuntimeAdditions.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mono/metadata/attrdefs.h>
#include <ucontext.h>

namespace
{
// State of the runtime itself; it lives as long as the process, like the runtime's own.
std::atomic<const char*> s_EmbeddingHostName { "" };
std::atomic<int> s_SocketSecurityEnabled { 1 };
// Starts at 1; SetUpMainThread switches it to 0 once the runtime is up.
std::atomic<int> s_UnhandledExceptionPolicy { 1 };
std::atomic<MonoFindPluginCallback> s_FindPluginCallback { nullptr };
// Non-null once the fallback is registered, so a later change of callback does not register it a
// second time.
MonoDlFallbackHandler* s_PluginFallback = nullptr;

void* PluginFallbackOpen(const char* name, int flags, char**, void*)
{
    // Read once into a local, so the null test and the call below use the same pointer even if
    // another thread swaps the callback in between.
    MonoFindPluginCallback callback = s_FindPluginCallback.load();
    if (callback == nullptr || name == nullptr)
        return nullptr;
    const char* path = callback(name);
    // An empty path counts as no answer, just like null.
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    // Without the lazy flag every symbol is bound at once, so a library with an unresolved
    // function fails here and not at its first call.
    return dlopen(path, (flags & MONO_DL_LAZY) ? RTLD_LAZY : RTLD_NOW);
}

void* PluginFallbackSymbol(void* handle, const char* name, char**, void*)
{
    return dlsym(handle, name);
}

void* PluginFallbackClose(void* handle, void*)
{
    dlclose(handle);
    return nullptr;
}
}

extern "C"
{
void mono_korva_set_embeddinghostname(const char* name)
{
    // Callers pass a literal, which outlives the runtime.
    s_EmbeddingHostName.store(name != nullptr ? name : "");
}

const char* mono_korva_get_embeddinghostname()
{
    return s_EmbeddingHostName.load();
}

void mono_korva_socket_security_enabled_set(int enabled)
{
    s_SocketSecurityEnabled.store(enabled != 0 ? 1 : 0);
}

int mono_korva_socket_security_enabled_get()
{
    return s_SocketSecurityEnabled.load();
}

int mono_korva_class_is_abstract(MonoClass* klass)
{
    // Interfaces carry the abstract flag in their metadata too, so this also answers 1 for them; a
    // null class gives 0.
    return klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

int mono_korva_class_is_interface(MonoClass* klass)
{
    return klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}

void mono_security_set_mode(int mode)
{
    if (mode != 0)
        ErrorString("The script runtime has no security layer to enable");
}

void mono_verifier_set_mode(int mode)
{
    if (mode != 0)
        ErrorString("The script runtime has no verifier to enable");
}

void mono_set_commandline_arguments(int argc, const char* argv[], const char*)
{
    mono_runtime_set_main_args(argc, const_cast<char**>(argv));
}

void mono_runtime_unhandled_exception_policy_set(int policy)
{
    s_UnhandledExceptionPolicy.store(policy);
}

int mono_runtime_unhandled_exception_policy_get()
{
    return s_UnhandledExceptionPolicy.load();
}

void mono_threads_set_shutting_down() {}
void mono_thread_pool_cleanup() {}
void mono_thread_suspend_all_other_threads() {}

void mono_set_find_plugin_callback(MonoFindPluginCallback callback)
{
    // Stored before the registration, so the fallback has its callback from its first use. Storing
    // null later leaves the fallback registered, but it then declines every name.
    s_FindPluginCallback.store(callback);
    if (s_PluginFallback == nullptr)
        s_PluginFallback = mono_dl_fallback_register(PluginFallbackOpen, PluginFallbackSymbol, PluginFallbackClose, nullptr);
}

MonoFindPluginCallback mono_get_find_plugin_callback()
{
    return s_FindPluginCallback.load();
}

int mono_backtrace_from_context(void* machineContext, void** addresses, int count)
{
    // Guarantees room for at least one entry, which the unchecked store of the instruction pointer
    // below relies on.
    if (addresses == nullptr || count <= 0)
        return 0;
    int stored = 0;
    if (machineContext != nullptr)
    {
        const ucontext_t* context = static_cast<const ucontext_t*>(machineContext);
        addresses[stored++] = reinterpret_cast<void*>(context->uc_mcontext.gregs[REG_RIP]);
    }
    // The rest comes from the calling thread's stack, which holds the interrupted frames below
    // the signal handler's own.
    if (stored < count)
        stored += backtrace(addresses + stored, count - stored);
    // With a count of 256 and a context, entry 0 is the interrupted instruction and backtrace
    // fills at most 255 more, starting with this function's own frame. With a count of 1 the
    // context alone fills the buffer and backtrace is skipped.
    return stored;
}
}
