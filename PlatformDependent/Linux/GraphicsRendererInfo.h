// What the machine tells about its graphics beside the GL driver, for the capability record: the
// renderer's PCI ids, whether it is accelerated and its video memory, and the system version the
// driver workarounds are keyed by.
#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"

// The renderer facts of the current context: from the GLX renderer query when a GLX context is
// current, else none (the capability record then takes its fallbacks).
GraphicsPlatformFacts QueryGraphicsPlatformFacts();

// The system version in the workarounds' digits: later than every version they test for.
const int kGraphicsOSVersion = 0x1090;
