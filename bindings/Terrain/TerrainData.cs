// The script class of terrain data assets; its members come with the terrain bindings.
namespace KorvaEngine
{
    public sealed class TerrainData : Object
    {
    }
}
