// OnGUI scripts of the GUI manager and window tests: a participant that logs every event it and
// its windows get (as "<label>:<raw type>", or "window<id>:<raw type>"), sets its GUI depth, presses
// buttons, asks for Tab stops, sets a tooltip, declares windows that may be dragged, draws a solid
// box for read-back and may destroy another participant while it runs.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;

namespace GUIManagerScripts
{
    public static class Seen
    {
        static readonly List<string> s_Lines = new List<string>();

        public static void Add(string line)
        {
            s_Lines.Add(line);
        }

        // The lines since the last call, separated by blanks.
        public static string Take()
        {
            string all = string.Join(" ", s_Lines.ToArray());
            s_Lines.Clear();
            return all;
        }

        static readonly MethodInfo s_GUIDepth = typeof(GUIUtility).GetMethod("Internal_GetGUIDepth", BindingFlags.NonPublic | BindingFlags.Static);

        // The number of OnGUI and window calls open.
        public static int GUIDepth()
        {
            return (int)s_GUIDepth.Invoke(null, null);
        }
    }

    public class Participant : MonoBehaviour
    {
        public string label = "script";
        // Set as the GUI depth when it is not 1, the depth every OnGUI starts at.
        public int depth = 1;
        public bool logLayout;
        public bool logMouse;
        public bool guiEnabled = true;
        public Rect[] buttons = new Rect[0];
        public int clicks;
        public int tabStops;
        public int[] windowIDs = new int[0];
        public Rect[] windowRects = new Rect[0];
        public bool[] modal = new bool[0];
        public bool dragWindows;
        // Declared by the other windows' functions.
        public int nestedWindow;
        // What the window declarations of the last pass returned.
        public Rect[] declared = new Rect[0];
        public Texture2D boxTexture;
        public Rect boxRect;
        public Texture2D windowTexture;
        public MonoBehaviour destroyOnMouseDown;
        // Set as the tooltip, then read back, in every OnGUI.
        public string tooltip;
        public int depthInOnGUI = -1;
        public int depthInWindow = -1;

        GUIStyle m_Box;
        GUIStyle m_Window;

        void OnGUI()
        {
            if (depth != 1)
                GUI.depth = depth;
            GUI.enabled = guiEnabled;
            depthInOnGUI = Seen.GUIDepth();
            Event current = Event.current;
            Log(label, current);
            if (current.rawType == EventType.MouseDown && destroyOnMouseDown != null)
                DestroyImmediate(destroyOnMouseDown);
            if (tooltip != null)
            {
                GUI.tooltip = tooltip;
                Seen.Add("tooltip=" + GUI.tooltip);
            }

            if (boxTexture != null)
            {
                if (m_Box == null)
                {
                    m_Box = new GUIStyle();
                    m_Box.normal.background = boxTexture;
                }
                GUI.Label(boxRect, GUIContent.none, m_Box);
            }
            foreach (Rect button in buttons)
            {
                if (GUI.Button(button, "b", m_Box != null ? m_Box : GUIStyle.none))
                    ++clicks;
            }
            for (int i = 0; i < tabStops; ++i)
                GUIUtility.GetControlID(FocusType.Keyboard, new Rect(0, 20 * i, 10, 10));

            if (m_Window == null && windowTexture != null)
            {
                m_Window = new GUIStyle();
                m_Window.normal.background = windowTexture;
            }
            if (declared.Length != windowIDs.Length)
                declared = new Rect[windowIDs.Length];
            for (int i = 0; i < windowIDs.Length; ++i)
            {
                GUIStyle style = m_Window != null ? m_Window : GUIStyle.none;
                if (i < modal.Length && modal[i])
                    declared[i] = GUI.ModalWindow(windowIDs[i], windowRects[i], WindowFunction, new GUIContent("modal"), style);
                else
                    declared[i] = GUI.Window(windowIDs[i], windowRects[i], WindowFunction, "window", style);
            }
        }

        void WindowFunction(int id)
        {
            depthInWindow = Seen.GUIDepth();
            Log("window" + id, Event.current);
            if (dragWindows)
                GUI.DragWindow();
            if (nestedWindow != 0 && id != nestedWindow)
                GUI.Window(nestedWindow, new Rect(200, 200, 10, 10), WindowFunction, "nested", GUIStyle.none);
        }

        void Log(string who, Event current)
        {
            if (current.rawType == EventType.Layout && !logLayout)
                return;
            string line = who + ":" + current.rawType;
            if (logMouse)
                line += "@" + current.mousePosition.x + "," + current.mousePosition.y;
            Seen.Add(line);
        }
    }
}
