// Helpers of the settings binding test scripts: a line of named results, exceptions as their
// class and message, and the members the engine assembly keeps to itself called by reflection.
using System;
using System.Globalization;
using System.Reflection;
using TestScriptsShared;
using KorvaEngine;

namespace SettingsBindingScripts
{
    public class Line : ResultLine<Line>
    {
        public Line() : base(Show, Caught)
        {
        }

        // "none", or the exception's class name and, when it has one, its message.
        public static string Caught(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                Exception thrown = e is TargetInvocationException ? e.InnerException : e;
                return thrown.GetType().Name + (thrown.Message.Length > 0 && !(thrown is NullReferenceException && thrown.Message.StartsWith("Object reference")) ? ":" + thrown.Message : "");
            }
        }

        public static object CallHidden(Type type, string name, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static);
            return method.Invoke(null, arguments);
        }

        public static string Show(object value)
        {
            if (value is Enum)
                return Convert.ToInt32(value).ToString(CultureInfo.InvariantCulture);
            return ValueText.Common(value, "0.###") ?? ValueText.OfVector3(value, Show) ?? ValueText.OfColor(value, Show) ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
