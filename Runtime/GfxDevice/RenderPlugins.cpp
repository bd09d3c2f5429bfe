// The loaded plug-ins in load order and the calls made on them.
#include "Runtime/GfxDevice/RenderPlugins.h"

#include <dlfcn.h>

#include <cstring>

#include "PlatformDependent/Linux/PlatformUtilities.h"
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

// Scripts choose plug-in names; a name that walks out of the "Plugins" folder is refused.
bool IsPlainPluginName(const char* name)
{
    if (name[0] == '\0' || strchr(name, '/') != nullptr)
        return false;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

bool IsListed(void* handle)
{
    if (gPlugins == nullptr)
        return false;
    for (const KorvaPlugin& plugin : *gPlugins)
        if (plugin.handle == handle)
            return true;
    return false;
}
}

const char* FindAndLoadKorvaPlugin(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The runtime also asks here for its own images by full path; those are not plug-ins.
    if (!IsPlainPluginName(name))
        return nullptr;
    const char* path = FindPluginExecutable(name);
    if (path == nullptr || strcmp(path, name) == 0)
        return path;

    void* handle = dlopen(path, RTLD_NOW);
    if (handle == nullptr)
        return path;
    // The loader hands out the same handle for a library it has open; a second import must not
    // keep a second count on it.
    if (IsListed(handle))
    {
        dlclose(handle);
        return path;
    }
    KorvaSetGraphicsDeviceFunc setDevice = (KorvaSetGraphicsDeviceFunc)dlsym(handle, "KorvaSetGraphicsDevice");
    KorvaRenderEventFunc renderEvent = (KorvaRenderEventFunc)dlsym(handle, "KorvaRenderEvent");
    AddRenderPlugin(handle, setDevice, renderEvent);
    if (setDevice != nullptr && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        setDevice(device.GetNativeGfxDevice(), (int)device.GetRenderer(), kGfxDeviceEventInitialize);
    }
    return path;
}

bool AddRenderPlugin(void* libraryHandle, KorvaSetGraphicsDeviceFunc setDevice, KorvaRenderEventFunc renderEvent)
{
    if (IsListed(libraryHandle))
        return false;
    if (gPlugins == nullptr)
        gPlugins = KORVA_NEW(dynamic_array<KorvaPlugin>, kMemDynamicArray)(kMemDynamicArray);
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
