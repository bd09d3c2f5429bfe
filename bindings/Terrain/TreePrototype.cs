// One kind of tree of a terrain as scripts edit it: the prefab and how far it bends in the wind;
// the engine reads and writes its fields in this order.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TreePrototype
    {
        private GameObject m_Prefab;
        private float m_BendFactor = 1.0f;

        public GameObject prefab { get { return m_Prefab; } set { m_Prefab = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
    }
}
