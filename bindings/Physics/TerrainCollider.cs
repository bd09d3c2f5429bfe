// The script class of terrain colliders: the terrain data whose heights make the terrain solid.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class TerrainCollider : Collider
    {
        public extern TerrainData terrainData
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
