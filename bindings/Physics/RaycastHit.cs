// The hit of a physics ray or sweep, laid out as the engine's hit record (48 bytes): arrays of
// hits are copied to scripts in one block, the collider's reference written in afterwards.
using System.Runtime.CompilerServices;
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

        // The texture coordinate at the hit on a mesh or terrain collider, from the first set or
        // the second (which falls back to the first); (0, 0) on other colliders.
        public Vector2 textureCoord { get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 0); } }
        public Vector2 textureCoord2 { get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1); } }

        private static Vector2 CalculateRaycastTexCoord(Collider col, Vector2 uv, Vector3 point, int face, int index)
        {
            Vector2 output;
            INTERNAL_CALL_CalculateRaycastTexCoord(out output, col, ref uv, ref point, face, index);
            return output;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_CalculateRaycastTexCoord(out Vector2 output, Collider col, ref Vector2 uv, ref Vector3 point, int face, int index);
    }
}
