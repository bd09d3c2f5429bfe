// SDL's video on the X display that DISPLAY names, for the tests of windows, cursors and the
// mouse. Without a reachable X server SDL quietly starts its offscreen driver instead, which
// has no cursors and no mouse, so these tests check which driver they got.
#pragma once

#include <string>

// Whether DISPLAY names a display at all; without one the display tests skip.
bool HasXDisplay();

// Starts SDL's video on the X display (SDL_QuitSubSystem(SDL_INIT_VIDEO) ends it). False, with
// the display and the cause in failure, when the display cannot be opened within a bound.
bool StartXDisplayVideo(std::string& failure);
