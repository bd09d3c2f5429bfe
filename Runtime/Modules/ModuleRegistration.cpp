// The module table and the calls that walk it.
#include "Runtime/Modules/ModuleRegistration.h"

#include <string>

#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Modules/LoadDylib.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Keeps a fixed table of module records and walks it to register classes and script bindings.
// RegisterAvailableModules fills the table through the six functions declared here, and the class
// walk calls it first. The bindings walk does not, so it must come after registration or it finds
// an empty table. Records are appended and never removed, so an index or record pointer stays
// valid once given out.
void RegisterModule_Navigation();
void RegisterModule_Animation();
void RegisterModule_Physics();
void RegisterModule_Terrain();
void RegisterModule_Physics2D();
void RegisterModule_Audio();

namespace
{
const int kMaxModuleCount = 10;
ModuleRegistrationInfo gAvailableModules[kMaxModuleCount];
int gAvailableModuleCount = 0;
bool gIsWorldPlaying = true;
}

void RegisterModuleInfo(const ModuleRegistrationInfo& info)
{
    if (gAvailableModuleCount >= kMaxModuleCount)
    {
        ErrorString("The module table is full; the module is not registered.");
        return;
    }
    gAvailableModules[gAvailableModuleCount++] = info;
}

void RegisterStaticallyLinkedModules()
{
    RegisterModule_Navigation();
    RegisterModule_Animation();
    RegisterModule_Physics();
    RegisterModule_Terrain();
    RegisterModule_Physics2D();
    RegisterModule_Audio();
}

void RegisterAvailableModules()
{
    // The count doubles as the done flag: once any record is in the table, this call registers
    // nothing.
    if (gAvailableModuleCount == 0)
        RegisterStaticallyLinkedModules();
}

void RegisterAllAvailableModuleClasses(ClassRegistrationContext& context)
{
    RegisterAvailableModules();
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gAvailableModules[i].registerClassList != nullptr)
            gAvailableModules[i].registerClassList(context);
}

void RegisterAllAvailableModuleICalls()
{
    for (int i = 0; i < gAvailableModuleCount; ++i)
        if (gAvailableModules[i].registerBindings != nullptr)
            gAvailableModules[i].registerBindings();
}

int GetAvailableModuleCount()
{
    return gAvailableModuleCount;
}

const ModuleRegistrationInfo* GetAvailableModuleInfo(int index)
{
    // An index equal to the count is already outside, so callers can step upwards until they get
    // null.
    return index >= 0 && index < gAvailableModuleCount ? &gAvailableModules[index] : nullptr;
}

void RegisterModuleInDynamicLibrary(const char* fileName, const char* moduleName)
{
    const std::string library = AppendPathName(GetApplicationPath(), std::string("Contents/Frameworks/MacStandalonePlayer_") + fileName + ".dylib");
    typedef void RegisterFunction();
    void* symbol = LoadAndLookupSymbol(library, (std::string("RegisterModule_") + moduleName).c_str());
    // A missing library or symbol has been logged by the loader and ends here. The library is left
    // open, because records it registers may hold pointers to its functions.
    if (symbol != nullptr)
        reinterpret_cast<RegisterFunction*>(symbol)();
}

bool IsWorldPlaying()
{
    return gIsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    gIsWorldPlaying = playing;
}
