// The hit of a physics ray or sweep, laid out as the engine's hit record (48 bytes): arrays of
// hits are copied to scripts in one block, the collider's reference written in afterwards.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal int m_FaceID;
        internal float m_Distance;
        internal Vector2 m_UV;
        internal Collider m_Collider;

        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public float distance { get { return m_Distance; } }
        public int triangleIndex { get { return m_FaceID; } }
        // The weights of the hit triangle's three corners.
        public Vector3 barycentricCoordinate { get { return new Vector3(1.0f - (m_UV.y + m_UV.x), m_UV.x, m_UV.y); } }
        // Null for a shape that no collider owns.
        public Collider collider { get { return m_Collider; } }
    }
}
