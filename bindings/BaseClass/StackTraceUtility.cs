// Script stack traces for engine log messages: frames end in "(at path:line)", with paths
// relative to the project folder that the engine sets after loading.
using System;
using System.Diagnostics;
using System.Text;

namespace KorvaEngine
{
    public static class StackTraceUtility
    {
        private static string s_ProjectFolder = "";

        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            // Frame 0 is this method; the caller's frames follow.
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        // The message ("Type: text", inner exceptions after it) and the frames of an exception,
        // innermost exception's frames first.
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");

            StringBuilder trace = new StringBuilder(255);
            message = "";
            for (Exception current = exception; current != null; current = current.InnerException)
            {
                string text = current.GetType().Name + ": " + (current.Message ?? "");
                message = message.Length == 0 ? text : message + " ---> " + text;
                StackTrace frames = new StackTrace(current, true);
                trace.Insert(0, ExtractFormattedStackTrace(frames));
            }
            stackTrace = trace.ToString();
        }

        internal static string PostprocessStacktrace(string trace, bool stripEngineInternalInformation)
        {
            if (trace == null)
                return "";
            if (!stripEngineInternalInformation)
                return trace;
            string[] lines = trace.Split('\n');
            StringBuilder result = new StringBuilder(trace.Length);
            foreach (string line in lines)
            {
                if (line.Length == 0 || line.StartsWith("KorvaEngine.StackTraceUtility:", StringComparison.Ordinal))
                    continue;
                result.Append(line).Append('\n');
            }
            return result.ToString();
        }

        private static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder text = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                var method = frame.GetMethod();
                if (method == null || method.DeclaringType == null)
                    continue;
                // A log line names the script that logged, not the logging class.
                if (method.DeclaringType == typeof(Debug))
                    continue;
                text.Append(method.DeclaringType.FullName).Append(':').Append(method.Name).Append('(');
                var parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p > 0)
                        text.Append(", ");
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(')');
                string path = frame.GetFileName();
                if (!string.IsNullOrEmpty(path))
                {
                    path = path.Replace('\\', '/');
                    if (s_ProjectFolder.Length > 0 && path.StartsWith(s_ProjectFolder, StringComparison.Ordinal))
                        path = path.Substring(s_ProjectFolder.Length);
                    text.Append(" (at ").Append(path).Append(':').Append(frame.GetFileLineNumber()).Append(')');
                }
                text.Append('\n');
            }
            return text.ToString();
        }
    }
}
