// The benchmark's script side: a whole mesh's positions and 8-bit colours read out and written
// back.
using KorvaEngine;

namespace RenderingBindingScripts
{
    public static class MeshChannelLoops
    {
        public static Mesh NewMesh(int vertexCount)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[vertexCount];
            mesh.colors32 = new Color32[vertexCount];
            return mesh;
        }

        public static int GetVertices(Mesh mesh)
        {
            return mesh.vertices.Length;
        }

        public static void SetVertices(Mesh mesh, Vector3[] vertices)
        {
            mesh.vertices = vertices;
        }

        public static int GetColors32(Mesh mesh)
        {
            return mesh.colors32.Length;
        }

        public static void SetColors32(Mesh mesh, Color32[] colors)
        {
            mesh.colors32 = colors;
        }
    }
}
