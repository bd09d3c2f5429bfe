// RectOffset: the script side of a native set of four rectangle offsets. The engine reads and
// writes the native value through the pointer in the first field.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class RectOffset
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public RectOffset()
        {
            Init();
        }

        ~RectOffset()
        {
            Cleanup();
            m_Ptr = IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }
}
