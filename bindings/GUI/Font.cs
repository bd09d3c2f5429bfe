// The script class of fonts. A font made by script is static and has no glyphs until its
// characterInfo is set; a dynamic font renders the glyphs it is asked for into its atlas. The
// engine calls InvokeFontTextureRebuildCallback_Internal after it has rebuilt a dynamic font's
// glyph atlas: the glyph rectangles scripts read before are stale.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        // Told once for every outermost rebuild of the atlas.
        public FontTextureRebuildCallback textureRebuildCallback;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateFont(Font self, string name);

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A dynamic font has every character from the space on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        // The families a dynamic font draws from; a static font logs an error when they are set.
        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A copy of the glyph table; an index of -1 set stands for the entry's position.
        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Puts the characters at that size and style into a dynamic font's atlas.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        // False, with the struct left as it was, for a glyph not in the texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        private void InvokeFontTextureRebuildCallback_Internal()
        {
            if (textureRebuildCallback != null)
                textureRebuildCallback();
        }
    }
}
