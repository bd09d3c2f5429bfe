// One glyph of a font as scripts read and set it: the character, its texture and quad rectangles
// (the quad from the pen position in pixels, y up), its advance, the size and style it was made
// for, and whether it is stored rotated. The engine reads the struct's 52 bytes as they are.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public FontStyle style;
        public bool flipped;
    }
}
