// The screen and display members as scripts call them.
using System.Threading;
using KorvaEngine;

namespace SettingsBindingScripts
{
    public static class ScreenCases
    {
        public static string FixedValues()
        {
            Line line = new Line().Add("dpi", Screen.dpi).Add("sleep", Screen.sleepTimeout);
            Screen.sleepTimeout = 5;
            line.Add("sleepAfterSet", Screen.sleepTimeout);
            Screen.orientation = ScreenOrientation.LandscapeLeft;
            return line.Add("orientation", Screen.orientation).ToString();
        }

        // The four flags as a bit mask: 1 portrait, 2 upside down, 4 landscape left, 8 right.
        public static int Autorotation()
        {
            return (Screen.autorotateToPortrait ? 1 : 0) | (Screen.autorotateToPortraitUpsideDown ? 2 : 0)
                | (Screen.autorotateToLandscapeLeft ? 4 : 0) | (Screen.autorotateToLandscapeRight ? 8 : 0);
        }

        public static int SetAutorotation(int bit, bool enabled)
        {
            switch (bit)
            {
                case 1: Screen.autorotateToPortrait = enabled; break;
                case 2: Screen.autorotateToPortraitUpsideDown = enabled; break;
                case 4: Screen.autorotateToLandscapeLeft = enabled; break;
                default: Screen.autorotateToLandscapeRight = enabled; break;
            }
            return Autorotation();
        }

        public static void SetFullScreen(bool fullScreen)
        {
            Screen.fullScreen = fullScreen;
        }

        public static void Request(int width, int height, bool fullScreen)
        {
            Screen.SetResolution(width, height, fullScreen, 75);
        }

        public static string Modes()
        {
            Resolution[] modes = Screen.resolutions;
            Line line = new Line().Add("count", modes.Length);
            foreach (Resolution mode in modes)
                line.Add("mode", mode.width + "x" + mode.height + "@" + mode.refreshRate);
            Resolution current = Screen.currentResolution;
            return line.Add("current", current.width + "x" + current.height + "@" + current.refreshRate).ToString();
        }

        public static string Cursor(bool show, bool locked)
        {
            Screen.showCursor = show;
            Screen.lockCursor = locked;
            return new Line().Add("show", Screen.showCursor).Add("lock", Screen.lockCursor).ToString();
        }

        // The size read on a thread of its own: no main-thread refusal.
        public static string SizeFromAnotherThread()
        {
            string seen = "not run";
            Thread thread = new Thread(() =>
            {
                try
                {
                    seen = Screen.width + "x" + Screen.height;
                }
                catch (System.Exception e)
                {
                    seen = e.GetType().Name;
                }
            });
            thread.Start();
            thread.Join();
            return seen;
        }

        public static string DisplaySizes()
        {
            Display display = Display.main;
            return new Line()
                .Add("system", display.systemWidth + "x" + display.systemHeight)
                .Add("rendering", display.renderingWidth + "x" + display.renderingHeight)
                .Add("displays", Display.displays.Length)
                .ToString();
        }

        public static void SetRenderingResolution(int width, int height)
        {
            Display.main.SetRenderingResolution(width, height);
        }
    }
}
