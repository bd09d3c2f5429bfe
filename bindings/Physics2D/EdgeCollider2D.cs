// The script class of edge colliders: a line through its points, in the collider's local units.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class EdgeCollider2D : Collider2D
    {
        // The two default points again; the shapes follow at the next build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Reset();

        public extern int edgeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int pointCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A copy; at least two points can be assigned, fewer are refused with an error.
        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
