// Helpers of the audio binding test scripts: values and raised exceptions as text, on the calling
// thread or on a thread of the runtime's own.
using System;
using System.Globalization;
using System.Threading;

namespace AudioBindingScripts
{
    public static class Text
    {
        public static string Of(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("R", CultureInfo.InvariantCulture);
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject ? engineObject.name : "destroyed";
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }

        // "none", or the exception's full class name and its message in parentheses.
        public static string Raised(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "(" + e.Message + ")";
            }
        }

        public static string RaisedOnOtherThread(Action action)
        {
            string raised = null;
            Thread thread = new Thread(() => { raised = Raised(action); });
            thread.Start();
            thread.Join();
            return raised;
        }

        // "name=value" pairs joined by ";".
        public static string Pairs(params object[] namesAndValues)
        {
            string[] pairs = new string[namesAndValues.Length / 2];
            for (int i = 0; i < pairs.Length; ++i)
                pairs[i] = namesAndValues[2 * i] + "=" + Of(namesAndValues[2 * i + 1]);
            return string.Join(";", pairs);
        }
    }
}
