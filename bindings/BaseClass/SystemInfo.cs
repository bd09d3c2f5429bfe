// What the game runs on: the machine, its operating system and the graphics device's abilities.
// Every value is read from the engine on each call.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public enum DeviceType
    {
        Unknown = 0,
        Handheld = 1,
        Console = 2,
        Desktop = 3
    }

    public sealed class SystemInfo
    {
        public static extern string operatingSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string processorType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int processorCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int systemMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int graphicsMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string graphicsDeviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string graphicsDeviceVendor { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int graphicsDeviceID { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int graphicsDeviceVendorID { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string graphicsDeviceVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int graphicsShaderLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Megapixels per second of a known graphics card, -1 for any other.
        public static extern int graphicsPixelFillrate { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsRenderTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsRenderToCubemap { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsImageEffects { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supports3DTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsComputeShaders { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsInstancing { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int supportedRenderTargetCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsStencil { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsVertexPrograms { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Render textures are on and the device renders into textures of that format.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(int format);

        // 0 none, 1 restricted, 2 full non-power-of-two texture support.
        public static extern int npotSupport { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string deviceUniqueIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string deviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string deviceModel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsAccelerometer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsGyroscope { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsLocationService { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool supportsVibration { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern DeviceType deviceType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int maxTextureSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
