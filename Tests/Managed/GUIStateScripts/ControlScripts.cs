// OnGUI scripts of the GUI state tests: each asks the GUI state for the control IDs its fields
// describe, through internal calls the test program registers, and reports every ID back.
using System.Runtime.CompilerServices;
using KorvaEngine;

namespace GUIStateScripts
{
    public static class GUIStateNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, int focusType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetEnabled(bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseEvent();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PushClip(float x, float y, float width, float height);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PopClip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Report(MonoBehaviour script, int id);
    }

    // One control per hint, in order. A focus type, an enabled flag and a name apply to the
    // control of the same index when given; the event is used right after control useAt.
    public class ControlScript : MonoBehaviour
    {
        public int[] hints = new int[0];
        public int[] focusTypes;
        public bool[] controlsEnabled;
        public string[] names;
        public int useAt = -1;

        void OnGUI()
        {
            for (int i = 0; i < hints.Length; ++i)
            {
                GUIStateNative.SetEnabled(controlsEnabled == null || controlsEnabled[i]);
                if (names != null && names[i] != null)
                    GUIStateNative.SetNextControlName(names[i]);
                GUIStateNative.Report(this, GUIStateNative.GetControlID(hints[i], focusTypes == null ? 1 : focusTypes[i]));
                if (i == useAt)
                    GUIStateNative.UseEvent();
            }
        }
    }

    // Pushes that many more clips than it pops.
    public class ClipScript : MonoBehaviour
    {
        public int extraPushes;

        void OnGUI()
        {
            GUIStateNative.PushClip(10, 20, 100, 50);
            GUIStateNative.PopClip();
            for (int i = 0; i < extraPushes; ++i)
                GUIStateNative.PushClip(10, 20, 100, 50);
        }
    }
}
