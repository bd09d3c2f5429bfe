// What the test scripts hand back to their native tests, compiled into every test assembly: a
// line of "name=value" items separated by ';', a log of noted lines taken at once, the exception
// a call raises as text, a call made from a thread of the script's own, and the pieces each
// assembly shows values with.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Text;
using System.Threading;
using KorvaEngine;

namespace TestScriptsShared
{
    // Each assembly's line says how it shows a value and what an action raised.
    public class ResultLine<TLine> where TLine : ResultLine<TLine>
    {
        private readonly List<string> m_Items = new List<string>();
        private readonly Func<object, string> m_Show;
        private readonly Func<Action, string> m_Caught;

        protected ResultLine(Func<object, string> show, Func<Action, string> caught)
        {
            m_Show = show;
            m_Caught = caught;
        }

        public TLine Add(string name, object value)
        {
            return AddText(name, m_Show(value));
        }

        public TLine Raises(string name, Action action)
        {
            return AddText(name, m_Caught(action));
        }

        protected TLine AddText(string name, string text)
        {
            m_Items.Add(name + "=" + text);
            return (TLine)this;
        }

        public override string ToString()
        {
            return string.Join(";", m_Items.ToArray());
        }
    }

    // Lines noted as they come, taken by the native test all at once, joined by '\n'.
    public class LineLog
    {
        private readonly StringBuilder m_Lines = new StringBuilder();

        public void Add(string text)
        {
            if (m_Lines.Length > 0)
                m_Lines.Append('\n');
            m_Lines.Append(text);
        }

        public string Take()
        {
            string lines = m_Lines.ToString();
            m_Lines.Length = 0;
            return lines;
        }

        // The items joined by separator; the list is left empty.
        public static string TakeJoined(List<string> items, string separator)
        {
            string text = string.Join(separator, items.ToArray());
            items.Clear();
            return text;
        }
    }

    public static class Raised
    {
        // "no exception", or the exception's full class name and its message in parentheses; a
        // call made through reflection shows what it raised, not reflection's wrapper.
        public static string ClassAndMessage(Action action)
        {
            try
            {
                action();
                return "no exception";
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().FullName + "(" + e.InnerException.Message + ")";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "(" + e.Message + ")";
            }
        }

        // What describe makes of the action run on a thread of the script's own, not the main thread.
        public static string OnOtherThread(Func<Action, string> describe, Action action)
        {
            string result = null;
            Thread thread = new Thread(() => { result = describe(action); });
            thread.Start();
            thread.Join();
            return result;
        }
    }

    public static class ValueText
    {
        // null, true and false, floats in the fixed culture by the format given, and engine objects
        // by name; null for any other value.
        public static string Common(object value, string floatFormat)
        {
            return Truth(value) ?? OfFloat(value, floatFormat) ?? OfEngineObject(value);
        }

        // "null", "true" or "false"; null for any other value.
        public static string Truth(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            return null;
        }

        public static string OfFloat(object value, string format)
        {
            return value is float ? ((float)value).ToString(format, CultureInfo.InvariantCulture) : null;
        }

        // The object's name, "destroyed" once its native object is gone; null for any other value.
        public static string OfEngineObject(object value)
        {
            KorvaEngine.Object engineObject = value as KorvaEngine.Object;
            if (ReferenceEquals(engineObject, null))
                return null;
            return engineObject ? engineObject.name : "destroyed";
        }

        // "(a,b,...)", each shown as show shows a float.
        public static string Components(Func<object, string> show, params float[] components)
        {
            string[] shown = new string[components.Length];
            for (int i = 0; i < components.Length; ++i)
                shown[i] = show(components[i]);
            return "(" + string.Join(",", shown) + ")";
        }

        // The value's components as Components shows them; null when it is of another type.
        public static string OfVector2(object value, Func<object, string> show)
        {
            if (!(value is Vector2))
                return null;
            Vector2 v = (Vector2)value;
            return Components(show, v.x, v.y);
        }

        public static string OfVector3(object value, Func<object, string> show)
        {
            if (!(value is Vector3))
                return null;
            Vector3 v = (Vector3)value;
            return Components(show, v.x, v.y, v.z);
        }

        public static string OfVector4(object value, Func<object, string> show)
        {
            if (!(value is Vector4))
                return null;
            Vector4 v = (Vector4)value;
            return Components(show, v.x, v.y, v.z, v.w);
        }

        public static string OfQuaternion(object value, Func<object, string> show)
        {
            if (!(value is Quaternion))
                return null;
            Quaternion q = (Quaternion)value;
            return Components(show, q.x, q.y, q.z, q.w);
        }

        public static string OfColor(object value, Func<object, string> show)
        {
            if (!(value is Color))
                return null;
            Color c = (Color)value;
            return Components(show, c.r, c.g, c.b, c.a);
        }

        public static string OfRect(object value, Func<object, string> show)
        {
            if (!(value is Rect))
                return null;
            Rect r = (Rect)value;
            return Components(show, r.x, r.y, r.width, r.height);
        }

        // "centre+-extents".
        public static string OfBounds(object value, Func<object, string> show)
        {
            if (!(value is Bounds))
                return null;
            Bounds b = (Bounds)value;
            return show(b.center) + "+-" + show(b.extents);
        }

        // An array as Items shows it; null for any other value.
        public static string OfArray(object value, Func<object, string> show)
        {
            Array array = value as Array;
            return array != null ? Items(array, show) : null;
        }

        // "[a,b,...]", each item shown by show.
        public static string Items(IEnumerable items, Func<object, string> show)
        {
            return Items(items, show, ",");
        }

        public static string Items(IEnumerable items, Func<object, string> show, string separator)
        {
            List<string> shown = new List<string>();
            foreach (object item in items)
                shown.Add(show(item));
            return "[" + string.Join(separator, shown.ToArray()) + "]";
        }
    }

    public static class Hidden
    {
        // A member the engine assembly keeps to itself, called by reflection.
        public static object Call(Type type, string name, object self, params object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static);
            return method.Invoke(self, arguments);
        }

        // An argument for each of the method's parameters holding nothing: value types (also
        // behind a by-reference parameter) zeroed, references null.
        public static object[] EmptyArguments(MethodBase method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
            {
                Type type = parameters[i].ParameterType.IsByRef ? parameters[i].ParameterType.GetElementType() : parameters[i].ParameterType;
                arguments[i] = type.IsValueType ? Activator.CreateInstance(type) : null;
            }
            return arguments;
        }

        // Makes each call, with empty arguments, on a thread of the script's own, and lists the
        // calls whose outcome does not begin with what expected says for them:
        // "called=<count>;wrong=<name>:<outcome>|...".
        public static string EveryCallFromOtherThread(IEnumerable calls, Func<MethodBase, object[], string> call, Func<MethodBase, string> expected)
        {
            List<string> wrong = new List<string>();
            int called = 0;
            Thread thread = new Thread(() => {
                foreach (MethodBase method in calls)
                {
                    string result = call(method, EmptyArguments(method));
                    if (!result.StartsWith(expected(method), StringComparison.Ordinal))
                        wrong.Add(method.Name + ":" + result);
                    ++called;
                }
            });
            thread.Start();
            thread.Join();
            return "called=" + called + ";wrong=" + string.Join("|", wrong.ToArray());
        }
    }

    // The line of the assemblies that need nothing of their own: floats to five decimals, Vector3
    // as "(x,y,z)", engine objects by name, exceptions by class and message.
    public class PlainResultLine<TLine> : ResultLine<TLine> where TLine : PlainResultLine<TLine>
    {
        protected PlainResultLine() : base(Show, Caught)
        {
        }

        public static string Caught(Action action)
        {
            return Raised.ClassAndMessage(action);
        }

        public static string CaughtOnOtherThread(Action action)
        {
            return Raised.OnOtherThread(Caught, action);
        }

        public static string Show(object value)
        {
            return ValueText.Common(value, "0.#####") ?? ValueText.OfVector3(value, Show) ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
