// GUIUtility: the script side of each OnGUI call (the engine opens and closes each call through
// BeginGUI and EndGUI; an ExitGUIException thrown by GUI code ends the call without an error),
// control IDs, the hot and keyboard controls, the skins and the system copy buffer.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class ExitGUIException : Exception
    {
    }

    public class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OriginalID;
        internal static int s_LayoutType;

        public static void ExitGUI()
        {
            throw new ExitGUIException();
        }

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            s_LayoutType = useGUILayout;
            GUI.ResetSkin();
            GUILayoutUtility.Begin(instanceID);
        }

        internal static void EndGUI(int layoutType)
        {
            if (layoutType == 1 && Event.current != null && Event.current.type == EventType.Layout)
                GUILayoutUtility.Layout();
        }

        // True when the exception only ended the GUI call early.
        internal static bool EndGUIFromException(Exception exception)
        {
            while (exception is TargetInvocationException && exception.InnerException != null)
                exception = exception.InnerException;
            return exception is ExitGUIException;
        }

        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        // The control's rectangle is remembered for keyboard navigation.
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return GetControlID(0, focus, position);
        }

        // A new ID on every call, never one a control gets.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetPermanentControlID();

        // The control holding the mouse; 0 for none.
        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        internal static GUISkin GetDefaultSkin()
        {
            return Internal_GetDefaultSkin(s_SkinMode) as GUISkin;
        }

        internal static GUISkin GetBuiltinSkin(int skin)
        {
            return Internal_GetBuiltinSkin(skin) as GUISkin;
        }

        // A point of the current clip's space in screen space, and back.
        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        // The number of OnGUI and window calls open; 0 outside any.
        internal static int guiDepth { get { return Internal_GetGUIDepth(); } }

        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // ---- the internal calls, in their registration order ----

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focus, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetHotControl(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_GetDefaultSkin(int skinMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_GetBuiltinSkin(int skin);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetGUIDepth();
    }
}
