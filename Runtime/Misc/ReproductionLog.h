// The record-and-replay log's hooks in start-up and in the frame. A run records or replays only
// when an instructions file asks for it; without one every hook does nothing.
#pragma once

void BatchInitializeReproductionLog();
bool RunningReproduction();
void WriteWebplayerSize(int width, int height);
void RepeatReproductionScreenshot();
void ReadWriteReproductionTime();
void ReadWriteReproductionInput();
void ReadWriteReproductionEnd();
void CaptureScreenshotReproduction(bool manualTrigger);
