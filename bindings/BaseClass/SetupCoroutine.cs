// Calls by name that the engine makes when it cannot pass an argument to a script method
// itself: the runtime's reflection binder then converts what it can.
using System;
using System.Reflection;

namespace KorvaEngine
{
    internal static class SetupCoroutine
    {
        private const BindingFlags kAnyMethod = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic;

        internal static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kAnyMethod | BindingFlags.Instance, null, behaviour, arguments, null, null, null);
        }

        internal static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kAnyMethod | BindingFlags.Static, null, null, arguments, null, null, null);
        }
    }
}
