// Gradient: the script side of a native colour gradient, which the engine reads and writes
// through the pointer in the first field.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Gradient
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        public Gradient()
        {
            Init();
        }

        ~Gradient()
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
