// No script can ask for a screenshot yet, so no request is ever pending.
#include "Runtime/Misc/CaptureScreenshot.h"

void UpdateCaptureScreenshot()
{
}
