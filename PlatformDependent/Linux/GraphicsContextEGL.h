// Contexts over EGL without a window: Mesa's surfaceless platform (else a pixel buffer on the
// default display), each context with an off-screen buffer of its size. Batch mode and headless
// tests make their contexts here, so no display is needed.
#pragma once

#include "PlatformDependent/Linux/CGLContexts.h"
// Callers of the context operations that came before the context calls existed include them
// through this header.
#include "PlatformDependent/Linux/GraphicsContextGL.h"
