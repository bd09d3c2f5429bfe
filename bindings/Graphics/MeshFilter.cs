// The component that holds the mesh its game object's renderer draws. mesh is the filter's own
// copy, made on first use; sharedMesh is the mesh as assigned, never copied.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class MeshFilter : Component
    {
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
