// The script side of one OnGUI call: the engine opens and closes each call through GUIUtility,
// and an ExitGUIException thrown by GUI code ends the call without an error.
using System;
using System.Reflection;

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
        internal static int s_Depth;

        public static void ExitGUI()
        {
            throw new ExitGUIException();
        }

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            s_LayoutType = useGUILayout;
            s_Depth++;
        }

        internal static void EndGUI(int layoutType)
        {
            s_Depth--;
        }

        // True when the exception only ended the GUI pass early.
        internal static bool EndGUIFromException(Exception exception)
        {
            s_Depth--;
            while (exception is TargetInvocationException && exception.InnerException != null)
                exception = exception.InnerException;
            return exception is ExitGUIException;
        }
    }
}
