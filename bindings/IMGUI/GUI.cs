// GUI: the immediate-mode GUI of scripts: the colours, enabled flag, depth and tooltip of the
// current OnGUI, the skin, the native label, button and toggle, and the windows a script
// declares in every OnGUI pass, whose functions the engine calls back through CallWindowDelegate.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class GUI
    {
        // The hints the native controls ask their control IDs with.
        const int kToggleHint = -1784436876;

        static GUISkin s_Skin;

        public delegate void WindowFunction(int id);

        // The skin set in this OnGUI, else the default skin; null when neither exists.
        public static GUISkin skin
        {
            get { return s_Skin != null ? s_Skin : GUIUtility.GetDefaultSkin(); }
            set { s_Skin = value; }
        }

        // Each OnGUI starts with the default skin.
        internal static void ResetSkin()
        {
            s_Skin = null;
        }

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Lower depths are in front: they get input first and are drawn last.
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The tooltip of the control under the mouse, else of the one with keyboard focus.
        public static string tooltip
        {
            get { string text = Internal_GetTooltip(); return text != null ? text : ""; }
            set { Internal_SetTooltip(value); }
        }

        internal static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // ---- controls ----

        public static void Label(Rect position, string text) { Label(position, new GUIContent(text), LabelStyle()); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, LabelStyle()); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, new GUIContent(text), style); }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style.m_Ptr);
        }

        public static bool Button(Rect position, string text) { return Button(position, new GUIContent(text), ButtonStyle()); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, ButtonStyle()); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, new GUIContent(text), style); }

        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style.m_Ptr);
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, new GUIContent(text), ToggleStyle()); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, ToggleStyle()); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, new GUIContent(text), style); }

        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(kToggleHint, FocusType.Native, position);
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style.m_Ptr);
        }

        static GUIStyle LabelStyle() { GUISkin current = skin; return current != null ? current.label : GUIStyle.none; }
        static GUIStyle ButtonStyle() { GUISkin current = skin; return current != null ? current.button : GUIStyle.none; }
        static GUIStyle ToggleStyle() { GUISkin current = skin; return current != null ? current.toggle : GUIStyle.none; }
        static GUIStyle WindowStyle() { GUISkin current = skin; return current != null ? current.window : GUIStyle.none; }

        // ---- keyboard focus ----

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        // ---- windows ----

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return Window(id, clientRect, func, new GUIContent(text), WindowStyle()); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return Window(id, clientRect, func, content, WindowStyle()); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return Window(id, clientRect, func, new GUIContent(text), style); }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, true);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text) { return ModalWindow(id, clientRect, func, new GUIContent(text), WindowStyle()); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content) { return ModalWindow(id, clientRect, func, content, WindowStyle()); }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        // Inside a window function: a press in the rectangle (window coordinates) drags the window.
        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }

        public static void DragWindow()
        {
            DragWindow(new Rect(0, 0, 10000, 10000));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();

        // The engine runs a window's function through this, with the skin of its declaration.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin _skin, int forceRect, float width, float height, GUIStyle style)
        {
            GUISkin previous = s_Skin;
            if (_skin != null)
                s_Skin = _skin;
            try
            {
                func(id);
            }
            finally
            {
                s_Skin = previous;
            }
        }

        // ---- the internal calls, in their registration order ----

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_backgroundColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_contentColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_contentColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetTooltip(string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetMouseTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        // Page-wise scrolling when the track of a scroll bar is clicked.
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DragWindow(ref Rect position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_BeginWindows();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_EndWindows();
    }
}
