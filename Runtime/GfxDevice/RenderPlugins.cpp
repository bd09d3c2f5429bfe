// The loaded plug-ins in load order and the calls made on them.
#include "Runtime/GfxDevice/RenderPlugins.h"

#include <dlfcn.h>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
struct KorvaPlugin
{
    void* handle;
    KorvaSetGraphicsDeviceFunc setGraphicsDevice;
    KorvaRenderEventFunc renderEvent;
};

dynamic_array<KorvaPlugin>* gPlugins = nullptr;
}

bool AddRenderPlugin(void* libraryHandle, KorvaSetGraphicsDeviceFunc setDevice, KorvaRenderEventFunc renderEvent)
{
    if (gPlugins == nullptr)
        gPlugins = KORVA_NEW(dynamic_array<KorvaPlugin>, kMemDynamicArray)(kMemDynamicArray);
    for (const KorvaPlugin& plugin : *gPlugins)
        if (plugin.handle == libraryHandle)
            return false;
    gPlugins->push_back({ libraryHandle, setDevice, renderEvent });
    return true;
}

void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType eventType)
{
    if (gPlugins == nullptr)
        return;
    for (const KorvaPlugin& plugin : *gPlugins)
        if (plugin.setGraphicsDevice != nullptr)
            plugin.setGraphicsDevice(device, deviceType, eventType);
}

void PluginsRenderMarker(int eventID)
{
    if (gPlugins == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (const KorvaPlugin& plugin : *gPlugins)
    {
        if (plugin.renderEvent == nullptr)
            continue;
        device.InvalidateState();
        plugin.renderEvent(eventID);
        device.InvalidateState();
    }
}

void UnloadAllPlugins()
{
    if (gPlugins == nullptr)
        return;
    for (const KorvaPlugin& plugin : *gPlugins)
        if (plugin.handle != nullptr)
            dlclose(plugin.handle);
    KORVA_DELETE(gPlugins, kMemDynamicArray);
}
