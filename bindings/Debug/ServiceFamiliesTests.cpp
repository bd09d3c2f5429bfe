// The service families sit in their slots of the family table, and every internal call that
// their script classes declare is registered under "KorvaEngine." + class + "::" + member.
#include "bindings/Application/ApplicationBindings.h"
#include "bindings/AsyncOperation/AsyncOperationBindings.h"
#include "bindings/CrashReport/CrashReporterBindings.h"
#include "bindings/Debug/DebugBindings.h"
#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "bindings/Random/RandomBindings.h"
#include "bindings/Time/TimeBindings.h"
#include "Runtime/Mono/MonoICallRegistration.h"

#include <mono/metadata/attrdefs.h>

using namespace ServiceScripts;

TEST(ServiceFamilies, SitInTheirSlots)
{
    // Slot numbers are positions in sMonoBindingsRegistration, so moving a family in that table
    // means changing its row here. The name is used just in the failure text, as the comparison is
    // between function addresses.
    const struct { int slot; RegisterMonoBindingsFunction family; const char* name; } families[] = {
        { 1, &ExportCrashReporter, "ExportCrashReporter" },
        { 15, &ExportKorvaEngineAsyncOperation, "ExportKorvaEngineAsyncOperation" },
        { 25, &ExportKorvaEngineTime, "ExportKorvaEngineTime" },
        { 27, &ExportKorvaEngineDebug, "ExportKorvaEngineDebug" },
        { 30, &ExportKorvaEngineRandom, "ExportKorvaEngineRandom" },
        { 32, &ExportKorvaEngineApplication, "ExportKorvaEngineApplication" },
    };
    for (const auto& row : families)
        EXPECT_EQ(row.family, sMonoBindingsRegistration[row.slot]) << row.name;
}

TEST(ServiceFamilies, EveryDeclaredInternalCallIsRegistered)
{
    // The count is the number of internal calls the managed class declares, not of all its
    // methods. Debug's 10, for example, matches the ten names registered in DebugBindings.cpp.
    const struct { const char* className; int count; } classes[] = {
        { "CrashReport", 3 },
        { "AsyncOperation", 7 },
        { "Time", 16 },
        { "Debug", 10 },
        { "Random", 10 },
        { "Application", 44 },
    };
    for (const auto& row : classes)
    {
        MonoClass* klass = EngineClass(row.className);
        ASSERT_NE(nullptr, klass) << row.className;
        int declared = 0;
        // Collects the missing names instead of stopping at the first, so one run lists every gap
        // in a class.
        std::string unregistered;
        // Mono keeps its place in this pointer: null starts the walk, and a null method ends it.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implementationFlags = 0;
            mono_method_get_flags(method, &implementationFlags);
            // Ordinary managed methods have a body of their own and need no registration.
            if ((implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
            ++declared;
            if (mono_lookup_internal_call(method) == nullptr)
                unregistered += std::string(" ") + mono_method_get_name(method);
        }
        // Without this check a class that declared no internal calls at all would pass, as its
        // list of missing names would be empty too.
        EXPECT_EQ(row.count, declared) << row.className;
        EXPECT_EQ("", unregistered) << row.className;
    }
}
