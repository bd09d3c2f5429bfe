// GUIClip: the GUI's clip stack as script code pushes and pops it (windows, scroll views), the
// mappings between screen space and the top clip's space, and the GUI matrix.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    internal sealed class GUIClip
    {
        // The rectangle in the current clip's space; the offsets move what is drawn inside it.
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Pop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect GetTopRect();

        // The mouse is inside the top clip.
        internal static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static Vector2 Unclip(Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2(ref pos);
            return pos;
        }

        internal static extern Rect topmostRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static Rect Unclip(Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect(ref rect);
            return rect;
        }

        internal static Vector2 Clip(Vector2 absolutePos)
        {
            INTERNAL_CALL_Clip_Vector2(ref absolutePos);
            return absolutePos;
        }

        // Uses the scroll offsets of every clip on the stack, unlike the point form.
        internal static Rect Clip(Rect absoluteRect)
        {
            INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect);
            return absoluteRect;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Reapply();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Matrix4x4 GetMatrix();

        internal static void SetMatrix(Matrix4x4 matrix)
        {
            INTERNAL_CALL_SetMatrix(ref matrix);
        }

        // The top clip's visible area in its own space.
        internal static extern Rect visibleRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 position;
            Internal_GetAbsoluteMousePosition(out position);
            return position;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetAbsoluteMousePosition(out Vector2 output);
    }
}
