// Starting SDL's video on the X display, again while the X server drops connections during a
// reset, and saying which display could not be opened and why when it stays out of reach.
#include "Tests/Framework/XDisplayVideo.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
bool OnX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && strcmp(driver, "x11") == 0;
}
}

bool HasXDisplay()
{
    const char* display = getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

bool StartXDisplayVideo(std::string& failure)
{
    failure.clear();
    if (!HasXDisplay())
    {
        failure = "DISPLAY is not set";
        return false;
    }
    const std::string display = getenv("DISPLAY");
    // Started before on another driver: quitting here would not end it.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && !OnX11())
    {
        failure = std::string("SDL's video already runs on its '") + SDL_GetCurrentVideoDriver() + "' driver, not on the X display " + display;
        return false;
    }
    // An X server started without -noreset (as xvfb-run starts Xvfb) resets whenever its last
    // client leaves and drops the connections being set up meanwhile: with test processes
    // coming and going on one display, a connection now and then fails although the display
    // is there. Nothing announces the end of a reset, so the attempts are spaced a little.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string cause;
    for (int attempt = 1;; ++attempt)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            cause = SDL_GetError();
        }
        else
        {
            if (OnX11())
                return true;
            cause = std::string("SDL's video started on its '") + SDL_GetCurrentVideoDriver() + "' driver instead";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            failure = "the X display " + display + " could not be opened in " + std::to_string(attempt) + " attempts over 5 s (" + cause + "); these tests need an X server there";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
