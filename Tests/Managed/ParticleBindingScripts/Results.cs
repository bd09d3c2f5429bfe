// Helpers of the particle binding test scripts: a line of named results and exceptions as text.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using KorvaEngine;

namespace ParticleBindingScripts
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

        // What the action raises when a thread of the runtime's own runs it.
        public static string CaughtOnOtherThread(Action action)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Caught(action); });
            thread.Start();
            thread.Join();
            return result;
        }

        public static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("0.#####", CultureInfo.InvariantCulture);
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Show(v.x) + "," + Show(v.y) + "," + Show(v.z) + ")";
            }
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject ? engineObject.name : "destroyed";
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
