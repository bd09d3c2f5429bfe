// Native rendering plug-ins: libraries that scripts import and that may export
// "KorvaSetGraphicsDevice" and "KorvaRenderEvent"; the list of loaded ones and the delivery
// of device events and render events to them.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

typedef void (*KorvaSetGraphicsDeviceFunc)(void* device, int deviceType, int eventType);
typedef void (*KorvaRenderEventFunc)(int eventID);

// The script runtime's find-plug-in callback: the path of the plug-in's library in the
// application's "Plugins" folder, loaded and listed once with its exports; the name itself when
// no such library exists; null for a name with folders in it, which is never loaded. The result points into a
// buffer the next call overwrites.
const char* FindAndLoadKorvaPlugin(const char* name);
// Calls every plug-in's set-device function, in load order.
void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType eventType);
// Delivers a render event on the real device, which forgets its cached state around each
// plug-in's rendering. Nothing happens without a device.
void PluginsRenderMarker(int eventID);
// Records a loaded library once; false when it is listed already.
bool AddRenderPlugin(void* libraryHandle, KorvaSetGraphicsDeviceFunc setDevice, KorvaRenderEventFunc renderEvent);
void UnloadAllPlugins();
