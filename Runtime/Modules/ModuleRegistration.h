// The module table: each statically linked module (physics, 2D physics, navigation, audio,
// animation, terrain) registers a record whose functions queue its classes and register its
// script bindings; the engine reaches the module's classes only through these records.
#pragma once

// Handed to every module's class list; the modules of the player do not use it.
class ClassRegistrationContext
{
};

struct ModuleRegistrationInfo
{
    void (*registerClassList)(ClassRegistrationContext& context);
    void (*registerBindings)();
};

void RegisterModuleInfo(const ModuleRegistrationInfo& info);
void RegisterStaticallyLinkedModules();
// Registers the statically linked modules once.
void RegisterAvailableModules();
void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context);
void RegisterAllAvailableModuleICalls();
int GetAvailableModuleCount();
// The record of the index-th registered module, in registration order; null outside the table.
const ModuleRegistrationInfo* GetAvailableModuleInfo(int index);
// Loads "Contents/Frameworks/MacStandalonePlayer_<fileName>.dylib" beside the application and
// calls its RegisterModule_<moduleName> when the library has one.
void RegisterModuleInDynamicLibrary(const char* fileName, const char* moduleName);

// Whether the world is running a game; the player never clears it.
bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);
