// The fill-rate table: per vendor, a device list ended by device ID 0.
#include "Runtime/GfxDevice/GraphicsFillrate.h"

#include <cstdint>

namespace
{
struct GraphicsDeviceInfo
{
    uint32_t deviceID;
    const char* name;
    int fillrate;
};

struct GraphicsVendorInfo
{
    int vendorID;
    const GraphicsDeviceInfo* devices;
};

// Every list needs its zero row last: the lookup gets only a pointer and no length, so without
// that row it would run past the end of the array.
const GraphicsDeviceInfo kATIDevices[] = {
    { 0x3150, "Mobility Radeon X600 M24", 1600 },
    { 0x3151, "FireMV 2400 RV380", 1600 },
    { 0, nullptr, 0 },
};
const GraphicsDeviceInfo kNVIDIADevices[] = {
    { 0x20, "Riva TNT", 180 },
    { 0x29, "Riva TNT2 Ultra", 300 },
    { 0, nullptr, 0 },
};
const GraphicsDeviceInfo kIntelDevices[] = {
    { 0x42, "GMA HD", 1466 },
    { 0x46, "GMA HD", 1800 },
    { 0, nullptr, 0 },
};
const GraphicsDeviceInfo kSiSDevices[] = {
    { 0x6330, "Mirage", 268 },
    { 0x6351, "Mirage 3", 600 },
    { 0, nullptr, 0 },
};
const GraphicsDeviceInfo kVIADevices[] = {
    { 0x3371, "Chrome9", 502 },
    { 0, nullptr, 0 },
};
const GraphicsDeviceInfo kVMwareDevices[] = {
    { 0x405, "Software", 1000 },
    { 0, nullptr, 0 },
};

const GraphicsVendorInfo kGraphicsVendors[] = {
    { 0x1002, kATIDevices },
    { 0x10de, kNVIDIADevices },
    { 0x8086, kIntelDevices },
    { 0x1039, kSiSDevices },
    { 0x1106, kVIADevices },
    { 0x15ad, kVMwareDevices },
};
}

int GetGraphicsPixelFillrate(int vendorID, int deviceID)
{
    for (const GraphicsVendorInfo& vendor : kGraphicsVendors)
    {
        if (vendor.vendorID != vendorID)
            continue;
        // The zero row ends the walk before it is compared, so a deviceID of 0 gives -1. Vendor
        // 0x10de with device 0x29 skips the first vendor, passes 0x20 and returns 300; with an
        // unlisted device the outer loop runs on to the end.
        for (const GraphicsDeviceInfo* device = vendor.devices; device->deviceID != 0; ++device)
            if (device->deviceID == (uint32_t)deviceID)
                return device->fillrate;
    }
    return -1;
}
