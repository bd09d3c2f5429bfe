// Cursor: the mouse cursor's image, made from a texture with its hotspot (pixels from the top
// left); null brings back the game's default cursor.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public enum CursorMode
    {
        // A system cursor of the texture.
        Auto = 0,
        // The engine draws the texture at the mouse after everything else.
        ForceSoftware = 1
    }

    public sealed class Cursor
    {
        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);
    }
}
