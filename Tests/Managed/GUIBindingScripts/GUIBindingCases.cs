// Static cases of the GUI binding tests: events made, copied and used by script; offsets added
// and removed; styles, their states and offsets; the GUI settings and flags; control IDs outside
// any OnGUI; and the copy buffer.
using System;
using System.Reflection;
using KorvaEngine;

namespace GUIBindingScripts
{
    public static class GUIBindingCases
    {
        const BindingFlags kAnyMember = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        static object Invoke(Type type, string name, object target, params object[] arguments)
        {
            try
            {
                return type.GetMethod(name, kAnyMember).Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static string ExceptionOf(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        static IntPtr NativeOf(object scriptObject)
        {
            return (IntPtr)scriptObject.GetType().GetField("m_Ptr", kAnyMember).GetValue(scriptObject);
        }

        // ---- Event ----

        public static string NewEvent()
        {
            Event e = new Event();
            return string.Format("{0} {1} {2} {3} {4} {5} {6} {7} {8} '{9}'", (int)e.rawType, e.mousePosition, e.delta, e.button, (int)e.modifiers, e.pressure,
                e.clickCount, (int)e.character, (int)e.keyCode, e.commandName);
        }

        public static string UsedAndKeyCodes()
        {
            Event e = new Event();
            e.type = EventType.MouseDown;
            e.Use();
            int used = (int)e.rawType;
            e.keyCode = (KeyCode)65537;
            return used + " " + (int)e.keyCode;
        }

        // The native event of a new mouse-down, for the test to read with the GUI disabled.
        public static string TypesOfAMouseDown()
        {
            Event e = new Event();
            e.type = EventType.MouseDown;
            return (int)e.type + " " + (int)e.rawType;
        }

        public static string CopiesOwnTheirCommandNames()
        {
            Event source = new Event();
            source.commandName = "Copy";
            Event copy = new Event(source);
            copy.commandName = "Paste";
            string names = source.commandName + " " + copy.commandName;
            copy.commandName = null;
            return names + " '" + copy.commandName + "'";
        }

        // An event wrapping a native event it does not own, and the object's own finaliser path.
        public static string WrapAndCleanUp(IntPtr native)
        {
            ConstructorInfo wrap = typeof(Event).GetConstructor(kAnyMember, null, new[] { typeof(IntPtr) }, null);
            Event wrapper = (Event)wrap.Invoke(new object[] { native });
            Invoke(typeof(Event), "Cleanup", wrapper);
            GC.SuppressFinalize(wrapper);
            return NativeOf(wrapper) == IntPtr.Zero ? "cleared" : "kept";
        }

        public static string SetNullNativeEvent()
        {
            return ExceptionOf(() => Invoke(typeof(Event), "Internal_SetNativeEvent", null, IntPtr.Zero));
        }

        public static string CopyOfANullEvent()
        {
            Event gone = new Event();
            Invoke(typeof(Event), "Cleanup", gone);
            return ExceptionOf(() => new Event(gone)) + " " + ExceptionOf(() => { int b = gone.button; });
        }

        // ---- RectOffset ----

        public static string AddAndRemove()
        {
            RectOffset offset = new RectOffset(2, 3, 4, 5);
            Rect rect = new Rect(10, 10, 100, 50);
            Rect added = offset.Add(rect);
            Rect removed = offset.Remove(rect);
            return string.Format("{0} {1} {2} {3} {4} {5} {6} {7} {8} {9}", added.x, added.y, added.width, added.height, removed.x, removed.y, removed.width,
                removed.height, offset.horizontal, offset.vertical);
        }

        // ---- GUIStyle and its states and offsets ----

        // Init on a style that has its native style frees that one; Cleanup twice frees once.
        public static string InitTwiceAndCleanUpTwice()
        {
            GUIStyle style = new GUIStyle();
            Invoke(typeof(GUIStyle), "Init", style);
            Invoke(typeof(GUIStyle), "Cleanup", style);
            bool cleared = NativeOf(style) == IntPtr.Zero;
            Invoke(typeof(GUIStyle), "Cleanup", style);
            GC.SuppressFinalize(style);
            return cleared ? "cleared" : "kept";
        }

        // A state and an offset read from a style stay valid after every other reference to the
        // style is gone, and cleaning them up leaves the style's values alone.
        public static string ViewsKeepTheirStyle(Texture2D background)
        {
            GUIStyleState normal;
            RectOffset padding;
            {
                GUIStyle style = new GUIStyle();
                style.padding.left = 7;
                normal = style.normal;
                padding = style.padding;
            }
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            normal.background = background;
            normal.textColor = new Color(0.25f, 0.5f, 0.75f, 1);
            Invoke(typeof(RectOffset), "Cleanup", padding);
            Invoke(typeof(GUIStyleState), "Cleanup", normal);
            return padding.left + " " + (normal.background == background) + " " + normal.textColor.g;
        }

        public static string IndicesOutsideTheStatesAndOffsets()
        {
            GUIStyle style = new GUIStyle();
            return ExceptionOf(() => Invoke(typeof(GUIStyle), "GetStyleStatePtr", style, 8)) + " "
                + ExceptionOf(() => Invoke(typeof(GUIStyle), "GetStyleStatePtr", style, -1)) + " "
                + ExceptionOf(() => Invoke(typeof(GUIStyle), "GetRectOffsetPtr", style, 4)) + " "
                + ExceptionOf(() => Invoke(typeof(GUIStyle), "GetStyleStatePtr", style, 7)) + " "
                + ExceptionOf(() => Invoke(typeof(GUIStyle), "GetRectOffsetPtr", style, 3));
        }

        public static string AStyleWithoutItsNativeStyle()
        {
            GUIStyle style = new GUIStyle();
            Invoke(typeof(GUIStyle), "Cleanup", style);
            GC.SuppressFinalize(style);
            return ExceptionOf(() => style.CalcSize(new GUIContent("a"))) + " " + ExceptionOf(() => GUI.Button(new Rect(0, 0, 10, 10), "a", style)) + " "
                + ExceptionOf(() => { string n = style.name; }) + " " + ExceptionOf(() => new GUIStyle(style));
        }

        public static string DestroyedBackground(Texture2D gone)
        {
            GUIStyleState state = new GUIStyleState();
            state.background = gone;
            return state.background == null ? "none" : "kept";
        }

        // ---- settings, flags and IDs ----

        public static string CursorFlashSpeeds()
        {
            GUISettings settings = new GUISettings();
            float first = settings.cursorFlashSpeed;
            float second = (float)Invoke(typeof(GUISettings), "Internal_GetCursorFlashSpeed", null);
            return first + " " + second;
        }

        public static bool UsePageScrollbars()
        {
            return (bool)typeof(GUI).GetProperty("usePageScrollbars", kAnyMember).GetValue(null, null);
        }

        // Two permanent IDs and then IDs asked for outside any OnGUI.
        public static int[] PermanentThenControlIDs()
        {
            int first = (int)Invoke(typeof(GUIUtility), "GetPermanentControlID", null);
            int second = (int)Invoke(typeof(GUIUtility), "GetPermanentControlID", null);
            return new[] { first, second, GUIUtility.GetControlID(FocusType.Native), GUIUtility.GetControlID(5, FocusType.Keyboard, new Rect(0, 0, 1, 1)) };
        }

        public static string CopyBuffer(string text)
        {
            GUIUtility.systemCopyBuffer = text;
            return GUIUtility.systemCopyBuffer;
        }
    }
}
