// The internal calls of KorvaEngine.SystemInfo: the machine from the system's own facts, the
// graphics device from the capability record the OpenGL device filled, read on every call.
#include "bindings/BaseClass/BaseClassBindings.h"

#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFillrate.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/DeviceMotion.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// The kind of device scripts are told they run on: a desktop computer.
const int kDesktopDeviceType = 3;

ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    SCRIPTINGAPI_THREAD_CHECK("get_operatingSystem");
    return scripting_string_new(systeminfo::GetOperatingSystem());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    SCRIPTINGAPI_THREAD_CHECK("get_processorType");
    return scripting_string_new(systeminfo::GetProcessorType());
}

int SystemInfo_Get_Custom_PropProcessorCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_processorCount");
    return systeminfo::GetProcessorCount();
}

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    SCRIPTINGAPI_THREAD_CHECK("get_systemMemorySize");
    return systeminfo::GetPhysicalMemoryMB();
}

int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsMemorySize");
    return (int)GetGraphicsCaps().videoMemoryMB;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsDeviceName");
    return scripting_string_new(GetGraphicsCaps().rendererString);
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsDeviceVendor");
    return scripting_string_new(GetGraphicsCaps().vendorString);
}

int SystemInfo_Get_Custom_PropGraphicsDeviceID()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsDeviceID");
    return GetGraphicsCaps().rendererID;
}

int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsDeviceVendorID");
    return GetGraphicsCaps().vendorID;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsDeviceVersion");
    return scripting_string_new(GetGraphicsCaps().fixedVersionString);
}

int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsShaderLevel");
    return GetGraphicsCaps().shaderLevel;
}

int SystemInfo_Get_Custom_PropGraphicsPixelFillrate()
{
    SCRIPTINGAPI_THREAD_CHECK("get_graphicsPixelFillrate");
    const GraphicsCaps& caps = GetGraphicsCaps();
    return GetGraphicsPixelFillrate(caps.vendorID, caps.rendererID);
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsShadows()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsShadows");
    return RenderTexture::IsEnabled() && GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] && CheckPlatformSupportsShadows() ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsRenderTextures");
    return RenderTexture::IsEnabled() ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsRenderToCubemap");
    return RenderTexture::IsEnabled() && GetGraphicsCaps().hasRenderToCubemap ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsImageEffects");
    return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRT > 0 ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupports3DTextures()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supports3DTextures");
    return GetGraphicsCaps().has3DTexture ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsComputeShaders()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsComputeShaders");
    return GetGraphicsCaps().hasComputeShader ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsInstancing()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsInstancing");
    return GetGraphicsCaps().hasInstancing ? 1 : 0;
}

int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportedRenderTargetCount");
    return RenderTexture::IsEnabled() ? GetGraphicsCaps().maxMRTs : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsStencil()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsStencil");
    return GetGraphicsCaps().hasStencil ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsVertexPrograms()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsVertexPrograms");
    return 1;
}

ScriptingBool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    SCRIPTINGAPI_THREAD_CHECK("SupportsRenderTextureFormat");
    if (!RenderTexture::IsEnabled() || format < 0 || format >= kGraphicsCapsRenderTextureFormatCount)
        return 0;
    return GetGraphicsCaps().supportsRenderTextureFormat[format] ? 1 : 0;
}

int SystemInfo_Get_Custom_PropNpotSupport()
{
    SCRIPTINGAPI_THREAD_CHECK("get_npotSupport");
    return GetGraphicsCaps().npot;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    SCRIPTINGAPI_THREAD_CHECK("get_deviceUniqueIdentifier");
    return scripting_string_new(systeminfo::GetDeviceUniqueIdentifier());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName()
{
    SCRIPTINGAPI_THREAD_CHECK("get_deviceName");
    return scripting_string_new(systeminfo::GetDeviceName());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_deviceModel");
    return scripting_string_new(systeminfo::GetDeviceModel());
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsAccelerometer()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsAccelerometer");
    return 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsGyroscope");
    return IsGyroAvailable() ? 1 : 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsLocationService()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsLocationService");
    return 0;
}

ScriptingBool SystemInfo_Get_Custom_PropSupportsVibration()
{
    SCRIPTINGAPI_THREAD_CHECK("get_supportsVibration");
    return 0;
}

int SystemInfo_Get_Custom_PropDeviceType()
{
    SCRIPTINGAPI_THREAD_CHECK("get_deviceType");
    return kDesktopDeviceType;
}

int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxTextureSize");
    return GetGraphicsCaps().maxTextureSize;
}

#define SYSTEMINFO_ICALL(member, function) mono_add_internal_call("KorvaEngine.SystemInfo::" member, reinterpret_cast<const void*>(&function))
}

void RegisterSystemInfoICalls()
{
    SYSTEMINFO_ICALL("get_operatingSystem", SystemInfo_Get_Custom_PropOperatingSystem);
    SYSTEMINFO_ICALL("get_processorType", SystemInfo_Get_Custom_PropProcessorType);
    SYSTEMINFO_ICALL("get_processorCount", SystemInfo_Get_Custom_PropProcessorCount);
    SYSTEMINFO_ICALL("get_systemMemorySize", SystemInfo_Get_Custom_PropSystemMemorySize);
    SYSTEMINFO_ICALL("get_graphicsMemorySize", SystemInfo_Get_Custom_PropGraphicsMemorySize);
    SYSTEMINFO_ICALL("get_graphicsDeviceName", SystemInfo_Get_Custom_PropGraphicsDeviceName);
    SYSTEMINFO_ICALL("get_graphicsDeviceVendor", SystemInfo_Get_Custom_PropGraphicsDeviceVendor);
    SYSTEMINFO_ICALL("get_graphicsDeviceID", SystemInfo_Get_Custom_PropGraphicsDeviceID);
    SYSTEMINFO_ICALL("get_graphicsDeviceVendorID", SystemInfo_Get_Custom_PropGraphicsDeviceVendorID);
    SYSTEMINFO_ICALL("get_graphicsDeviceVersion", SystemInfo_Get_Custom_PropGraphicsDeviceVersion);
    SYSTEMINFO_ICALL("get_graphicsShaderLevel", SystemInfo_Get_Custom_PropGraphicsShaderLevel);
    SYSTEMINFO_ICALL("get_graphicsPixelFillrate", SystemInfo_Get_Custom_PropGraphicsPixelFillrate);
    SYSTEMINFO_ICALL("get_supportsShadows", SystemInfo_Get_Custom_PropSupportsShadows);
    SYSTEMINFO_ICALL("get_supportsRenderTextures", SystemInfo_Get_Custom_PropSupportsRenderTextures);
    SYSTEMINFO_ICALL("get_supportsRenderToCubemap", SystemInfo_Get_Custom_PropSupportsRenderToCubemap);
    SYSTEMINFO_ICALL("get_supportsImageEffects", SystemInfo_Get_Custom_PropSupportsImageEffects);
    SYSTEMINFO_ICALL("get_supports3DTextures", SystemInfo_Get_Custom_PropSupports3DTextures);
    SYSTEMINFO_ICALL("get_supportsComputeShaders", SystemInfo_Get_Custom_PropSupportsComputeShaders);
    SYSTEMINFO_ICALL("get_supportsInstancing", SystemInfo_Get_Custom_PropSupportsInstancing);
    SYSTEMINFO_ICALL("get_supportedRenderTargetCount", SystemInfo_Get_Custom_PropSupportedRenderTargetCount);
    SYSTEMINFO_ICALL("get_supportsStencil", SystemInfo_Get_Custom_PropSupportsStencil);
    SYSTEMINFO_ICALL("get_supportsVertexPrograms", SystemInfo_Get_Custom_PropSupportsVertexPrograms);
    SYSTEMINFO_ICALL("SupportsRenderTextureFormat", SystemInfo_CUSTOM_SupportsRenderTextureFormat);
    SYSTEMINFO_ICALL("get_npotSupport", SystemInfo_Get_Custom_PropNpotSupport);
    SYSTEMINFO_ICALL("get_deviceUniqueIdentifier", SystemInfo_Get_Custom_PropDeviceUniqueIdentifier);
    SYSTEMINFO_ICALL("get_deviceName", SystemInfo_Get_Custom_PropDeviceName);
    SYSTEMINFO_ICALL("get_deviceModel", SystemInfo_Get_Custom_PropDeviceModel);
    SYSTEMINFO_ICALL("get_supportsAccelerometer", SystemInfo_Get_Custom_PropSupportsAccelerometer);
    SYSTEMINFO_ICALL("get_supportsGyroscope", SystemInfo_Get_Custom_PropSupportsGyroscope);
    SYSTEMINFO_ICALL("get_supportsLocationService", SystemInfo_Get_Custom_PropSupportsLocationService);
    SYSTEMINFO_ICALL("get_supportsVibration", SystemInfo_Get_Custom_PropSupportsVibration);
    SYSTEMINFO_ICALL("get_deviceType", SystemInfo_Get_Custom_PropDeviceType);
    SYSTEMINFO_ICALL("get_maxTextureSize", SystemInfo_Get_Custom_PropMaxTextureSize);
}

#undef SYSTEMINFO_ICALL
