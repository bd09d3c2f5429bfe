// The internal calls of KorvaEngine.Time: the time manager's clocks, counters and settings.
// Every member checks the main thread; doubles are handed to scripts as floats.
#include "bindings/Time/TimeBindings.h"

#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
float Time_Get_Custom_PropTime()
{
    SCRIPTINGAPI_THREAD_CHECK("get_time");
    return (float)GetTimeManager().GetCurTime();
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    SCRIPTINGAPI_THREAD_CHECK("get_timeSinceLevelLoad");
    return (float)GetTimeManager().GetTimeSinceLevelLoad();
}

float Time_Get_Custom_PropDeltaTime()
{
    SCRIPTINGAPI_THREAD_CHECK("get_deltaTime");
    return GetTimeManager().GetDeltaTime();
}

float Time_Get_Custom_PropFixedTime()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fixedTime");
    return (float)GetTimeManager().GetFixedTime();
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fixedDeltaTime");
    return GetTimeManager().GetFixedDeltaTime();
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fixedDeltaTime");
    GetTimeManager().SetFixedDeltaTime(value);
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    SCRIPTINGAPI_THREAD_CHECK("get_maximumDeltaTime");
    return GetTimeManager().GetMaximumDeltaTime();
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maximumDeltaTime");
    GetTimeManager().SetMaximumDeltaTime(value);
}

float Time_Get_Custom_PropSmoothDeltaTime()
{
    SCRIPTINGAPI_THREAD_CHECK("get_smoothDeltaTime");
    return GetTimeManager().GetSmoothDeltaTime();
}

float Time_Get_Custom_PropTimeScale()
{
    SCRIPTINGAPI_THREAD_CHECK("get_timeScale");
    return GetTimeManager().GetTimeScale();
}

void Time_Set_Custom_PropTimeScale(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_timeScale");
    GetTimeManager().SetTimeScale(value);
}

int Time_Get_Custom_PropFrameCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_frameCount");
    return GetTimeManager().GetFrameCount();
}

int Time_Get_Custom_PropRenderedFrameCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderedFrameCount");
    return GetTimeManager().GetRenderFrameCount();
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    SCRIPTINGAPI_THREAD_CHECK("get_realtimeSinceStartup");
    return (float)GetTimeManager().GetRealtime();
}

int Time_Get_Custom_PropCaptureFramerate()
{
    SCRIPTINGAPI_THREAD_CHECK("get_captureFramerate");
    return GetTimeManager().GetCaptureFramerate();
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_captureFramerate");
    GetTimeManager().SetCaptureFramerate(value);
}

const char* const s_KorvaEngineTime_IcallNames[] = {
    "KorvaEngine.Time::get_time",
    "KorvaEngine.Time::get_timeSinceLevelLoad",
    "KorvaEngine.Time::get_deltaTime",
    "KorvaEngine.Time::get_fixedTime",
    "KorvaEngine.Time::get_fixedDeltaTime",
    "KorvaEngine.Time::set_fixedDeltaTime",
    "KorvaEngine.Time::get_maximumDeltaTime",
    "KorvaEngine.Time::set_maximumDeltaTime",
    "KorvaEngine.Time::get_smoothDeltaTime",
    "KorvaEngine.Time::get_timeScale",
    "KorvaEngine.Time::set_timeScale",
    "KorvaEngine.Time::get_frameCount",
    "KorvaEngine.Time::get_renderedFrameCount",
    "KorvaEngine.Time::get_realtimeSinceStartup",
    "KorvaEngine.Time::get_captureFramerate",
    "KorvaEngine.Time::set_captureFramerate",
};

const void* const s_KorvaEngineTime_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Time_Get_Custom_PropTime),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropTimeSinceLevelLoad),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropDeltaTime),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropFixedTime),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropFixedDeltaTime),
    reinterpret_cast<const void*>(&Time_Set_Custom_PropFixedDeltaTime),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropMaximumDeltaTime),
    reinterpret_cast<const void*>(&Time_Set_Custom_PropMaximumDeltaTime),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropSmoothDeltaTime),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropTimeScale),
    reinterpret_cast<const void*>(&Time_Set_Custom_PropTimeScale),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropFrameCount),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropRenderedFrameCount),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropRealtimeSinceStartup),
    reinterpret_cast<const void*>(&Time_Get_Custom_PropCaptureFramerate),
    reinterpret_cast<const void*>(&Time_Set_Custom_PropCaptureFramerate),
};
}

void ExportKorvaEngineTime()
{
    AddInternalCalls(s_KorvaEngineTime_IcallNames, s_KorvaEngineTime_IcallFuncs);
}
