// GUIStyle: the script side of a native GUI style, which the engine reads and writes through the
// pointer in the first field. Apply runs after the engine has read stored values into it.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class GUIStyle
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public GUIStyle()
        {
            Init();
        }

        ~GUIStyle()
        {
            Cleanup();
            m_Ptr = IntPtr.Zero;
        }

        // Nothing on the script side is derived from the native values yet.
        internal void Apply()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }
}
