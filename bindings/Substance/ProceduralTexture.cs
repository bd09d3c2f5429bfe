// The textures a procedural material generates: what kind of output each is, its material, and
// its generated pixels for scripts.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class ProceduralTexture : Texture
    {
        internal ProceduralTexture()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ProceduralOutputType GetProceduralOutputType();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ProceduralMaterial GetProceduralMaterial();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasBeenGenerated();

        // A block of the generated pixels of a readable material's texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color32[] GetPixels32(int x, int y, int blockWidth, int blockHeight);
    }
}
