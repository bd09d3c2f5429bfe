// The internal calls of KorvaEngine.CrashReport. This player records no crash reports: the list
// is empty and every report lookup finds nothing. They answer on any thread.
#include "bindings/CrashReport/CrashReporterBindings.h"

#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
MonoArray* CrashReport_CUSTOM_GetReports()
{
    return InScriptRunningState([] { return mono_array_new(mono_domain_get(), mono_get_string_class(), 0); });
}

void CrashReport_CUSTOM_GetReportData(MonoString*, double* secondsSinceUnixEpoch, MonoString** text)
{
    *secondsSinceUnixEpoch = 0.0;
    *text = MonoStringNew("");
}

ScriptingBool CrashReport_CUSTOM_RemoveReport(MonoString*)
{
    return 0;
}

const char* const s_CrashReporter_IcallNames[] = {
    "KorvaEngine.CrashReport::GetReports",
    "KorvaEngine.CrashReport::GetReportData",
    "KorvaEngine.CrashReport::RemoveReport",
};

const void* const s_CrashReporter_IcallFuncs[] = {
    reinterpret_cast<const void*>(&CrashReport_CUSTOM_GetReports),
    reinterpret_cast<const void*>(&CrashReport_CUSTOM_GetReportData),
    reinterpret_cast<const void*>(&CrashReport_CUSTOM_RemoveReport),
};
}

void ExportCrashReporter()
{
    AddInternalCalls(s_CrashReporter_IcallNames, s_CrashReporter_IcallFuncs);
}
