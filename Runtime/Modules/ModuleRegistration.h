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
