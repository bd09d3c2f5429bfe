// Display: the player's display, its size and the resolution the game renders at. This player has
// one display; the engine may hand over a new list of native displays and announce the change.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Display
    {
        internal IntPtr nativeDisplay;

        internal Display()
        {
            nativeDisplay = IntPtr.Zero;
        }

        internal Display(IntPtr nativeDisplay)
        {
            this.nativeDisplay = nativeDisplay;
        }

        public static Display[] displays = new Display[] { new Display() };

        private static Display s_MainDisplay = displays[0];

        public static Display main { get { return s_MainDisplay; } }

        public delegate void DisplaysUpdatedDelegate();

        public static event DisplaysUpdatedDelegate onDisplaysUpdated;

        public int systemWidth
        {
            get
            {
                int width, height;
                GetSystemExtImpl(nativeDisplay, out width, out height);
                return width;
            }
        }

        public int systemHeight
        {
            get
            {
                int width, height;
                GetSystemExtImpl(nativeDisplay, out width, out height);
                return height;
            }
        }

        public int renderingWidth
        {
            get
            {
                int width, height;
                GetRenderingExtImpl(nativeDisplay, out width, out height);
                return width;
            }
        }

        public int renderingHeight
        {
            get
            {
                int width, height;
                GetRenderingExtImpl(nativeDisplay, out width, out height);
                return height;
            }
        }

        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer color, depth;
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return color;
            }
        }

        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer color, depth;
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return depth;
            }
        }

        // A request the player applies at the end of the frame, keeping full screen as it is.
        public void SetRenderingResolution(int width, int height)
        {
            SetRenderingResolutionImpl(nativeDisplay, width, height);
        }

        // Called by the engine with the native displays, the main one first.
        private static void RecreateDisplayList(IntPtr[] nativeDisplays)
        {
            if (nativeDisplays == null || nativeDisplays.Length == 0)
                return;
            Display[] recreated = new Display[nativeDisplays.Length];
            for (int i = 0; i < nativeDisplays.Length; ++i)
                recreated[i] = new Display(nativeDisplays[i]);
            displays = recreated;
            s_MainDisplay = recreated[0];
        }

        private static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int width, out int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int width, out int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int width, int height);
    }
}
