// The script class of fonts. The engine calls InvokeFontTextureRebuildCallback_Internal after it
// has rebuilt a dynamic font's glyph atlas: the glyph rectangles scripts read before are stale.
// Its other members come with the font bindings.
namespace KorvaEngine
{
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        // Told once for every outermost rebuild of the atlas.
        public FontTextureRebuildCallback textureRebuildCallback;

        private void InvokeFontTextureRebuildCallback_Internal()
        {
            if (textureRebuildCallback != null)
                textureRebuildCallback();
        }
    }
}
