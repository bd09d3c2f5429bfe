// Counts the atlas rebuilds a font tells its script object of, through the callback a game
// subscribes to refresh the glyph rectangles it read.
using KorvaEngine;

namespace FontScripts
{
    public static class RebuildCounter
    {
        static int s_Rebuilds;

        public static void Watch(Font font)
        {
            s_Rebuilds = 0;
            font.textureRebuildCallback += Counted;
        }

        public static int Rebuilds()
        {
            return s_Rebuilds;
        }

        static void Counted()
        {
            ++s_Rebuilds;
        }
    }
}
