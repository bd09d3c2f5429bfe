// The script class of meshes, which the drawing members take; its own members come with the mesh
// bindings. The topologies are the device's primitive types.
namespace KorvaEngine
{
    public enum MeshTopology
    {
        Triangles = 0,
        Quads = 2,
        Lines = 3,
        LineStrip = 4,
        Points = 5,
    }

    public sealed class Mesh : Object
    {
    }
}
