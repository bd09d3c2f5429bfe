// One input of Mesh.CombineMeshes: a mesh (by instance ID), the submesh to take and the matrix
// that places it. 72 bytes, the layout the engine reads.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct CombineInstance
    {
        private int m_MeshInstanceID;
        private int m_SubMeshIndex;
        private Matrix4x4 m_Transform;

        // A destroyed mesh keeps its ID here, and reads back as null.
        public Mesh mesh
        {
            get { return InternalGetMesh(m_MeshInstanceID) as Mesh; }
            set { m_MeshInstanceID = ReferenceEquals(value, null) ? 0 : value.GetInstanceID(); }
        }

        public int subMeshIndex
        {
            get { return m_SubMeshIndex; }
            set { m_SubMeshIndex = value; }
        }

        public Matrix4x4 transform
        {
            get { return m_Transform; }
            set { m_Transform = value; }
        }

        // The object the ID names, whatever its class.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object InternalGetMesh(int instanceID);
    }
}
