// Helpers of the graphics binding test scripts: exceptions as text, a line of results, members the
// engine assembly keeps to itself called by reflection.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public class Results
    {
        private readonly List<string> m_Items = new List<string>();

        public Results Add(string name, object value)
        {
            m_Items.Add(name + "=" + Show(value));
            return this;
        }

        public Results Raises(string name, Action action)
        {
            m_Items.Add(name + "=" + Caught(action));
            return this;
        }

        public override string ToString()
        {
            return string.Join(";", m_Items.ToArray());
        }

        // The exception's class name (reflection's wrapper taken off), or "none".
        public static string Caught(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().Name;
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        public static object CallHidden(Type type, string name, object self, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static);
            return method.Invoke(self, arguments);
        }

        public static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("0.###", CultureInfo.InvariantCulture);
            if (value is Vector2)
            {
                Vector2 v = (Vector2)value;
                return "(" + Show(v.x) + "," + Show(v.y) + ")";
            }
            if (value is Vector4)
            {
                Vector4 v = (Vector4)value;
                return "(" + Show(v.x) + "," + Show(v.y) + "," + Show(v.z) + "," + Show(v.w) + ")";
            }
            if (value is Color)
            {
                Color c = (Color)value;
                return "(" + Show(c.r) + "," + Show(c.g) + "," + Show(c.b) + "," + Show(c.a) + ")";
            }
            if (value is Matrix4x4)
            {
                Matrix4x4 m = (Matrix4x4)value;
                return m == Matrix4x4.identity ? "identity" : "(" + Show(m.m00) + "," + Show(m.m11) + "," + Show(m.m22) + "," + Show(m.m03) + ")";
            }
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject ? engineObject.name : "destroyed";
            string[] texts = value as string[];
            if (texts != null)
                return "[" + string.Join(",", texts) + "]";
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
