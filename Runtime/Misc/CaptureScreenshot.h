// Screenshots requested by scripts, taken at the end of the frame they were asked in.
#pragma once

void UpdateCaptureScreenshot();
