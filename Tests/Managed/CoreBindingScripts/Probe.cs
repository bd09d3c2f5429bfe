// Helpers of the binding test scripts: a line of results, exceptions as text, and test scripts.
using System;
using System.Collections.Generic;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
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

        // A member the engine assembly keeps to itself, called by reflection.
        public static object CallHidden(Type type, string name, object self, params object[] arguments)
        {
            System.Reflection.MethodInfo method = type.GetMethod(name, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Public
                | System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Static);
            return method.Invoke(self, arguments);
        }

        public static string Caught(Action action)
        {
            try
            {
                action();
                return "no exception";
            }
            catch (System.Reflection.TargetInvocationException e)
            {
                return e.InnerException.GetType().FullName + "(" + e.InnerException.Message + ")";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "(" + e.Message + ")";
            }
        }

        public static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is float)
                return ((float)value).ToString("0.###", System.Globalization.CultureInfo.InvariantCulture);
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Show(v.x) + "," + Show(v.y) + "," + Show(v.z) + ")";
            }
            if (value is Quaternion)
            {
                Quaternion q = (Quaternion)value;
                return "(" + Show(q.x) + "," + Show(q.y) + "," + Show(q.z) + "," + Show(q.w) + ")";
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
                return array.GetType().GetElementType().Name + "[" + string.Join(",", items.ToArray()) + "]";
            }
            return value.ToString();
        }
    }

    // Records the messages it receives by name into a shared log.
    public class MessageReceiver : MonoBehaviour
    {
        public static List<string> s_Log = new List<string>();

        public void Ping() { s_Log.Add(gameObject.name + ".Ping"); }
        public void Take(int value) { s_Log.Add(gameObject.name + ".Take(" + value + ")"); }
        public void TakeText(string value) { s_Log.Add(gameObject.name + ".TakeText(" + value + ")"); }
    }

    [RequireComponent(typeof(Rigidbody))]
    [RequireComponent(typeof(MessageReceiver))]
    public class NeedsBodyAndReceiver : MonoBehaviour
    {
    }

    public class OtherScript : MonoBehaviour
    {
    }

    // An internal call that no family registers.
    public static class Unregistered
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern int Missing();

        public static string Call()
        {
            return Results.Caught(() => Missing());
        }
    }
}
