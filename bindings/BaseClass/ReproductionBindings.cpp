// The internal call of KorvaEngineInternal.Reproduction: a screenshot for the record-and-replay
// log, queued at the log's next screenshot path.
#include "bindings/BaseClass/BaseClassBindings.h"

#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
void Reproduction_CUSTOM_CaptureScreenshot()
{
    SCRIPTINGAPI_THREAD_CHECK("CaptureScreenshot");
    CaptureScreenshotReproduction(true);
}
}

void RegisterReproductionICalls()
{
    mono_add_internal_call("KorvaEngineInternal.Reproduction::CaptureScreenshot", reinterpret_cast<const void*>(&Reproduction_CUSTOM_CaptureScreenshot));
}
