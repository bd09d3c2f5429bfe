// Helpers of the binding test scripts: a line of results, exceptions as text, and test scripts.
using System;
using System.Collections.Generic;
using TestScriptsShared;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public class Results : ResultLine<Results>
    {
        public Results() : base(Show, Caught)
        {
        }

        public static object CallHidden(Type type, string name, object self, params object[] arguments)
        {
            return Hidden.Call(type, name, self, arguments);
        }

        public static string Caught(Action action)
        {
            return Raised.ClassAndMessage(action);
        }

        public static string Show(object value)
        {
            Array array = value as Array;
            if (array != null)
                return array.GetType().GetElementType().Name + ValueText.Items(array, Show);
            return ValueText.Common(value, "0.###") ?? ValueText.OfVector3(value, Show) ?? ValueText.OfQuaternion(value, Show) ?? value.ToString();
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
