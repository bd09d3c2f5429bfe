// The active colour space and the sRGB curves between gamma and linear values. Authored colours
// are gamma values; in linear space they are converted before they reach the shaders.
#pragma once

#include "Runtime/Math/Color.h"

enum ColorSpace
{
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// The validated colour space of the player settings; -1 while there are no player settings.
int GetActiveColorSpace();
// The player settings install what GetActiveColorSpace asks; without it there are no settings.
typedef int (*ActiveColorSpaceFunction)();
void SetActiveColorSpaceFunction(ActiveColorSpaceFunction function);

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// In linear space r, g and b go through the curve; alpha never does.
ColorRGBAf GammaToActiveColorSpace(const ColorRGBAf& color);
ColorRGBAf ActiveToGammaColorSpace(const ColorRGBAf& color);
