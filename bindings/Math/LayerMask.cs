// LayerMask: a 32-bit set of layers, stored by script fields as a BitField; and the lookups
// between layer numbers and the names the tag manager gives them.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct LayerMask
    {
        private int m_Mask;

        public int value { get { return m_Mask; } set { m_Mask = value; } }

        // The name of layer 0 to 31, empty for an unnamed one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        // The layer of that name, -1 when no layer has it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);
    }
}
