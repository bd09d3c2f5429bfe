// GUILayoutUtility: the layout pass's hooks around each OnGUI and the window rectangles the
// layout reads and moves. The layout groups and the GUILayout controls are not written yet, so
// the layout pass places nothing of its own.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class GUILayoutUtility
    {
        // The script whose OnGUI runs, for its layout cache once layout groups exist.
        internal static int s_CurrentID;

        internal static void Begin(int instanceID)
        {
            s_CurrentID = instanceID;
        }

        // End of a layout pass: with no layout groups there is nothing to place.
        internal static void Layout()
        {
        }

        // (0, 0, 0, 0) for an unknown window.
        internal static Rect GetWindowRect(int windowID)
        {
            return Internal_GetWindowRect(windowID);
        }

        // The window's next declaration keeps this rectangle.
        internal static void MoveWindow(int windowID, Rect rect)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect Internal_GetWindowRect(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect rect);

        // The rectangle around every window, never ending left of or above the origin.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect GetWindowsBounds();
    }
}
