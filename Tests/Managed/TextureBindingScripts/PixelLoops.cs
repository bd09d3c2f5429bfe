// The benchmark's script side: a whole texture's 8-bit colours read out and written back.
using KorvaEngine;

namespace TextureBindingScripts
{
    public static class PixelLoops
    {
        public static Texture2D NewTexture(int width, int height)
        {
            return new Texture2D(width, height, TextureFormat.RGBA32, false);
        }

        public static int GetPixels32(Texture2D texture)
        {
            return texture.GetPixels32().Length;
        }

        public static void SetPixels32(Texture2D texture, Color32[] colors)
        {
            texture.SetPixels32(colors);
        }
    }
}
