// The anti-aliasing level a screen or context can afford: its buffers must stay within half
// of the video memory, 256 MB, and 16 MB less than all of it.
#pragma once

// The sample count to use, 0 for none: the request halved until the buffers fit.
int ChooseSuitableFSAALevel(int width, int height, int backBytesPerPixel, int frontBytesPerPixel, int depthBytesPerPixel, int samples);
