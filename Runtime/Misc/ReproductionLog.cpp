// The record-and-replay hooks; recording and replaying are not built yet, so no run ever
// records or replays and the instructions file is left alone.
#include "Runtime/Misc/ReproductionLog.h"

namespace
{
bool gRunningReproduction = false;
}

void BatchInitializeReproductionLog()
{
    gRunningReproduction = false;
}

bool RunningReproduction()
{
    return gRunningReproduction;
}

void WriteWebplayerSize(int, int)
{
}

void RepeatReproductionScreenshot()
{
}

void ReadWriteReproductionTime()
{
}

void ReadWriteReproductionInput()
{
}

void ReadWriteReproductionEnd()
{
}

void CaptureScreenshotReproduction(bool)
{
}
