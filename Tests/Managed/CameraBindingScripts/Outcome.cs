// A line of named results for the camera, GL, light and LOD binding tests: values in a fixed
// culture, exceptions as their class name and message.
using System;
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

namespace CameraBindingScripts
{
    public class Outcome
    {
        private readonly List<string> m_Items = new List<string>();

        public Outcome Add(string name, object value)
        {
            m_Items.Add(name + "=" + Show(value));
            return this;
        }

        // "none", or the exception's class and message.
        public Outcome Raises(string name, Action action)
        {
            string caught = "none";
            try
            {
                action();
            }
            catch (Exception e)
            {
                caught = e.GetType().Name + "(" + e.Message + ")";
            }
            m_Items.Add(name + "=" + caught);
            return this;
        }

        public override string ToString()
        {
            return string.Join(";", m_Items.ToArray());
        }

        static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("0.###", CultureInfo.InvariantCulture);
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject ? engineObject.name : "destroyed";
            System.Collections.IEnumerable items = value as System.Collections.IEnumerable;
            if (items != null && !(value is string))
            {
                List<string> shown = new List<string>();
                foreach (object item in items)
                    shown.Add(Show(item));
                return "[" + string.Join(",", shown.ToArray()) + "]";
            }
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
