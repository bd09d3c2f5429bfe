// Helpers of the settings binding test scripts: a line of named results, exceptions as their
// class and message, and the members the engine assembly keeps to itself called by reflection.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using KorvaEngine;

namespace SettingsBindingScripts
{
    public class Line
    {
        private readonly List<string> m_Items = new List<string>();

        public Line Add(string name, object value)
        {
            m_Items.Add(name + "=" + Show(value));
            return this;
        }

        public Line Raises(string name, Action action)
        {
            m_Items.Add(name + "=" + Caught(action));
            return this;
        }

        public override string ToString()
        {
            return string.Join(";", m_Items.ToArray());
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
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("0.###", CultureInfo.InvariantCulture);
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Show(v.x) + "," + Show(v.y) + "," + Show(v.z) + ")";
            }
            if (value is Color)
            {
                Color c = (Color)value;
                return "(" + Show(c.r) + "," + Show(c.g) + "," + Show(c.b) + "," + Show(c.a) + ")";
            }
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject ? engineObject.name : "destroyed";
            if (value is Enum)
                return Convert.ToInt32(value).ToString(CultureInfo.InvariantCulture);
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
