// The base of every script wrapper of an engine object. The engine reads and writes the first
// two fields directly: the object's instance ID, then the cached native pointer.
using System;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
#pragma warning disable 649
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
#pragma warning restore 649

        public int GetInstanceID()
        {
            return m_InstanceID;
        }
    }
}
