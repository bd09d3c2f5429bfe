// Bounds: centre and extents, stored by script fields as the engine's AABB.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        private Vector3 m_Center;
        private Vector3 m_Extents;

        public Bounds(Vector3 center, Vector3 extents) { m_Center = center; m_Extents = extents; }

        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }
    }
}
