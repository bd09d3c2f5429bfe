// StaticBatchingUtility: the engine's two steps of static batching. The vertices of several
// meshes, each placed by its matrix, become one new mesh; then the submeshes of the renderers
// become submeshes of that mesh whose indices point into the shared vertices.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    public sealed class StaticBatchingUtility
    {
        // 84 bytes, as the engine reads them.
        [StructLayout(LayoutKind.Sequential)]
        internal struct MeshInstance
        {
            public int meshInstanceID;
            public Matrix4x4 transform;
            public Vector4 lightmapTilingOffset;
        }

        // 80 bytes, as the engine reads them; the third field is not read.
        [StructLayout(LayoutKind.Sequential)]
        internal struct SubMeshInstance
        {
            public int meshInstanceID;
            public int vertexOffset;
            public int gameObjectInstanceID;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshInstance[] meshes, string meshName);

        // The combined mesh is left unreadable by scripts, its indices kept.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
