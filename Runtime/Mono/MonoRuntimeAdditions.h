// The runtime build's own additions to the embedding interface, written here over the public
// interface of the installed runtime, which lacks them. Each keeps the name the engine calls.
#pragma once

#include "Runtime/Mono/MonoTypes.h"

extern "C"
{
typedef const char* (*MonoFindPluginCallback)(const char* pluginName);
typedef int (*MonoCoreClrPlatformCallback)(const char* imageName);

void mono_korva_set_embeddinghostname(const char* name);
const char* mono_korva_get_embeddinghostname();
void mono_korva_socket_security_enabled_set(int enabled);
int mono_korva_socket_security_enabled_get();
int mono_korva_class_is_abstract(MonoClass* klass);
int mono_korva_class_is_interface(MonoClass* klass);

// The security layer and verifier modes: 0 switches each off. This runtime has no such layer,
// so only mode 0 can be honoured; any other is reported.
void mono_security_set_mode(int mode);
void mono_verifier_set_mode(int mode);

// Arguments that script code reads from its environment; a base folder is not supported.
void mono_set_commandline_arguments(int argc, const char* argv[], const char* baseDir);

// 0 legacy (an exception no script catches does not end the process), 1 current.
void mono_runtime_unhandled_exception_policy_set(int policy);
int mono_runtime_unhandled_exception_policy_get();

// Shutdown steps that this runtime's own clean-up (mono_jit_cleanup) performs itself.
void mono_threads_set_shutting_down();
void mono_thread_pool_cleanup();
void mono_thread_suspend_all_other_threads();

// A native library that script code imports by name is first offered to this callback, which
// answers the path to open (or null to leave the name to the ordinary search).
void mono_set_find_plugin_callback(MonoFindPluginCallback callback);
MonoFindPluginCallback mono_get_find_plugin_callback();

// Up to `count` return addresses of the thread that the machine context was taken on, starting
// with the interrupted instruction; the number stored.
int mono_backtrace_from_context(void* machineContext, void** addresses, int count);
}
