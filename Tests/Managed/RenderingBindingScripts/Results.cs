// Helpers of the rendering binding test scripts: a line of named results, exceptions as text,
// and array comparisons that name the first element that differs.
using System;
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

namespace RenderingBindingScripts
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

        public static string Caught(Action action)
        {
            try
            {
                action();
                return "no exception";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "(" + e.Message + ")";
            }
        }

        // "same" when both hold equal elements in order, else where they part.
        public static string Same<T>(T[] expected, T[] actual)
        {
            if (actual == null)
                return "null";
            if (expected.Length != actual.Length)
                return "length " + actual.Length;
            EqualityComparer<T> comparer = EqualityComparer<T>.Default;
            for (int i = 0; i < expected.Length; ++i)
            {
                if (!comparer.Equals(expected[i], actual[i]))
                    return "differs at " + i + ": " + Show(actual[i]);
            }
            return "same";
        }

        public static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("0.#####", CultureInfo.InvariantCulture);
            if (value is Vector2)
            {
                Vector2 v = (Vector2)value;
                return "(" + Show(v.x) + "," + Show(v.y) + ")";
            }
            if (value is Rect)
            {
                Rect rect = (Rect)value;
                return "(" + Show(rect.x) + "," + Show(rect.y) + "," + Show(rect.width) + "," + Show(rect.height) + ")";
            }
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Show(v.x) + "," + Show(v.y) + "," + Show(v.z) + ")";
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
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
