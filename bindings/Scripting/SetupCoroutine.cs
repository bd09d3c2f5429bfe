// Calls the engine makes by reflection: a method by name with an argument that the engine could
// not match to the parameter itself, converted by the runtime's binder.
using System;
using System.Reflection;

namespace KorvaEngine
{
    internal class SetupCoroutine
    {
        internal static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
                arguments = new object[] { variable };
            return behaviour.GetType().InvokeMember(name,
                BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance,
                null, behaviour, arguments, null, null, null);
        }

        internal static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
                arguments = new object[] { variable };
            return klass.InvokeMember(name,
                BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static,
                null, null, arguments, null, null, null);
        }
    }
}
