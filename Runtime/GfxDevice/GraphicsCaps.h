// GraphicsCaps: the one record of what the graphics hardware and driver can do, filled from the
// current OpenGL context when the OpenGL device is created, and the test of whether the GPU is
// good enough for the player.
#pragma once

#include <string>

struct GraphicsCaps
{
    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    // The OpenGL version as major * 10 + minor (45 for 4.5); 0 until a context was read.
    int glVersion = 0;
    bool hasGLSL = false;
    int maxVSyncInterval = 4;
    int renderer = 0;
    bool isDeviceMade = false;

    // Reads the driver strings and extensions of the current OpenGL context.
    void InitGL();
    void SharedCapsPostInitialize() {}
    // Empty when the GPU is supported, else the one reason.
    std::string CheckGPUSupported() const;
    bool HasExtension(const char* name) const;

    // The extension text, as the driver gave it, with a blank on both ends.
    std::string extensions;
};

GraphicsCaps& GetGraphicsCaps();
