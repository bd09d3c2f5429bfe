// Helpers of the graphics binding test scripts: exceptions as text, a line of results, members the
// engine assembly keeps to itself called by reflection.
using System;
using System.Globalization;
using System.Reflection;
using TestScriptsShared;
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public class Results : ResultLine<Results>
    {
        public Results() : base(Show, Caught)
        {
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
            return Hidden.Call(type, name, self, arguments);
        }

        public static string Show(object value)
        {
            if (value is Matrix4x4)
            {
                Matrix4x4 m = (Matrix4x4)value;
                return m == Matrix4x4.identity ? "identity" : ValueText.Components(Show, m.m00, m.m11, m.m22, m.m03);
            }
            string[] texts = value as string[];
            if (texts != null)
                return "[" + string.Join(",", texts) + "]";
            return ValueText.Common(value, "0.###") ?? ValueText.OfVector2(value, Show) ?? ValueText.OfVector4(value, Show) ?? ValueText.OfColor(value, Show)
                ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
