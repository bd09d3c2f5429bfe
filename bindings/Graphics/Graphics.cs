// Drawing outside the renderer components; so far the blits that image effects are written
// with: a copy, or a full-screen quad through a material's passes.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Graphics
    {
        // A plain copy; a null destination is the screen (or the camera's target in an image effect).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Blit(Texture source, RenderTexture dest);

        // Every pass of the material, in order, with source as its "_MainTex".
        public static void Blit(Texture source, RenderTexture dest, Material mat)
        {
            Internal_BlitMaterial(source, dest, mat, -1, true);
        }

        // One pass of the material; -1 draws every pass.
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass)
        {
            Internal_BlitMaterial(source, dest, mat, pass, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass, bool setRT);
    }
}
