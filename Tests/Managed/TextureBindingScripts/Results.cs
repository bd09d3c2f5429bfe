// A line of named results for the texture binding tests: values shown in a fixed culture,
// exceptions as their class and the first line of their message.
using System;
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

namespace TextureBindingScripts
{
    public class Results
    {
        private readonly List<string> m_Items = new List<string>();

        public Results Add(string name, object value)
        {
            m_Items.Add(name + "=" + Show(value));
            return this;
        }

        // The value read, or the exception reading it raised.
        public Results Value(string name, Func<object> read)
        {
            object value;
            try
            {
                value = read();
            }
            catch (Exception e)
            {
                m_Items.Add(name + "=" + Describe(e));
                return this;
            }
            return Add(name, value);
        }

        public Results Raises(string name, Action action)
        {
            try
            {
                action();
                m_Items.Add(name + "=no exception");
            }
            catch (Exception e)
            {
                m_Items.Add(name + "=" + Describe(e));
            }
            return this;
        }

        public override string ToString()
        {
            return string.Join(";", m_Items.ToArray());
        }

        static string Describe(Exception e)
        {
            string message = e.Message;
            int end = message.IndexOf('\n');
            return e.GetType().FullName + "(" + (end >= 0 ? message.Substring(0, end) : message) + ")";
        }

        static string Show(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        public static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return Show((float)value);
            if (value is Color)
            {
                Color c = (Color)value;
                return "(" + Show(c.r) + "," + Show(c.g) + "," + Show(c.b) + "," + Show(c.a) + ")";
            }
            if (value is Color32)
            {
                Color32 c = (Color32)value;
                return "(" + c.r + "," + c.g + "," + c.b + "," + c.a + ")";
            }
            if (value is Vector2)
            {
                Vector2 v = (Vector2)value;
                return "(" + Show(v.x) + "," + Show(v.y) + ")";
            }
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Show(v.x) + "," + Show(v.y) + "," + Show(v.z) + ")";
            }
            if (value is Rect)
            {
                Rect r = (Rect)value;
                return "(" + Show(r.x) + "," + Show(r.y) + "," + Show(r.width) + "," + Show(r.height) + ")";
            }
            if (value is Bounds)
            {
                Bounds b = (Bounds)value;
                return Show(b.center) + "+-" + Show(b.extents);
            }
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject ? engineObject.name : "destroyed";
            Array array = value as Array;
            if (array != null)
            {
                List<string> items = new List<string>();
                foreach (object item in array)
                    items.Add(Show(item));
                return "[" + string.Join(",", items.ToArray()) + "]";
            }
            return value.ToString();
        }
    }
}
