// Script code for layer names and the system information: every member of LayerMask's lookups
// and of SystemInfo, as one line per group.
using System;
using KorvaEngine;

namespace CoreBindingTests
{
    public static class SystemInfoCases
    {
        public static string Layers()
        {
            Results r = new Results();
            r.Add("zero", LayerMask.LayerToName(0));
            r.Add("unnamed", LayerMask.LayerToName(31));
            r.Add("past", LayerMask.LayerToName(32));
            r.Add("negative", LayerMask.LayerToName(-1));
            r.Add("default", LayerMask.NameToLayer("Default"));
            r.Add("unknown", LayerMask.NameToLayer("NoSuchLayer"));
            r.Add("null", LayerMask.NameToLayer(null));
            return r.ToString();
        }

        public static string Machine()
        {
            Results r = new Results();
            r.Add("os", SystemInfo.operatingSystem);
            r.Add("processor", SystemInfo.processorType);
            r.Add("processors", SystemInfo.processorCount);
            r.Add("memory", SystemInfo.systemMemorySize);
            r.Add("id", SystemInfo.deviceUniqueIdentifier);
            r.Add("name", SystemInfo.deviceName);
            r.Add("model", SystemInfo.deviceModel);
            r.Add("accelerometer", SystemInfo.supportsAccelerometer);
            r.Add("gyroscope", SystemInfo.supportsGyroscope);
            r.Add("location", SystemInfo.supportsLocationService);
            r.Add("vibration", SystemInfo.supportsVibration);
            r.Add("type", SystemInfo.deviceType);
            return r.ToString();
        }

        public static string Graphics()
        {
            Results r = new Results();
            r.Add("memory", SystemInfo.graphicsMemorySize);
            r.Add("name", SystemInfo.graphicsDeviceName);
            r.Add("vendor", SystemInfo.graphicsDeviceVendor);
            r.Add("id", SystemInfo.graphicsDeviceID);
            r.Add("vendorID", SystemInfo.graphicsDeviceVendorID);
            r.Add("version", SystemInfo.graphicsDeviceVersion);
            r.Add("shaderLevel", SystemInfo.graphicsShaderLevel);
            r.Add("fillrate", SystemInfo.graphicsPixelFillrate);
            r.Add("maxTextureSize", SystemInfo.maxTextureSize);
            r.Add("npot", SystemInfo.npotSupport);
            r.Add("3d", SystemInfo.supports3DTextures);
            r.Add("compute", SystemInfo.supportsComputeShaders);
            r.Add("instancing", SystemInfo.supportsInstancing);
            r.Add("stencil", SystemInfo.supportsStencil);
            r.Add("vertexPrograms", SystemInfo.supportsVertexPrograms);
            return r.ToString();
        }

        // The render-texture answers, and per format number from -1 to 21 a 1 or a 0.
        public static string RenderTargets()
        {
            Results r = new Results();
            r.Add("renderTextures", SystemInfo.supportsRenderTextures);
            r.Add("targets", SystemInfo.supportedRenderTargetCount);
            r.Add("cubemaps", SystemInfo.supportsRenderToCubemap);
            r.Add("imageEffects", SystemInfo.supportsImageEffects);
            r.Add("shadows", SystemInfo.supportsShadows);
            string formats = "";
            for (int format = -1; format <= 21; ++format)
                formats += SystemInfo.SupportsRenderTextureFormat(format) ? "1" : "0";
            r.Add("formats", formats);
            return r.ToString();
        }
    }
}
