// The hit of a 2D ray or line query, laid out as the engine's 32-byte record: point, normal,
// fraction, then the collider's reference after four bytes of padding.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit2D
    {
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal float m_Fraction;
        internal Collider2D m_Collider;

        public Vector2 point { get { return m_Point; } }
        public Vector2 normal { get { return m_Normal; } }
        // 0 at the start of the query and 1 at its end; the distance from the origin for a ray
        // of infinite distance.
        public float fraction { get { return m_Fraction; } }
        // Null when the query hit nothing.
        public Collider2D collider { get { return m_Collider; } }
        public Rigidbody2D rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }

        // A hit converts to true: if (Physics2D.Raycast(...)) asks whether anything was hit.
        public static implicit operator bool(RaycastHit2D hit)
        {
            return hit.collider != null;
        }
    }
}
