// A line of named results for the texture binding tests: values shown in a fixed culture,
// exceptions as their class and the first line of their message.
using System;
using TestScriptsShared;
using KorvaEngine;

namespace TextureBindingScripts
{
    public class Results : ResultLine<Results>
    {
        public Results() : base(Show, Caught)
        {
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
                return AddText(name, Describe(e));
            }
            return Add(name, value);
        }

        static string Caught(Action action)
        {
            try
            {
                action();
                return "no exception";
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        static string Describe(Exception e)
        {
            string message = e.Message;
            int end = message.IndexOf('\n');
            return e.GetType().FullName + "(" + (end >= 0 ? message.Substring(0, end) : message) + ")";
        }

        public static string Show(object value)
        {
            if (value is Color32)
            {
                Color32 c = (Color32)value;
                return "(" + c.r + "," + c.g + "," + c.b + "," + c.a + ")";
            }
            return ValueText.Common(value, "0.###") ?? ValueText.OfColor(value, Show) ?? ValueText.OfVector2(value, Show) ?? ValueText.OfVector3(value, Show)
                ?? ValueText.OfRect(value, Show) ?? ValueText.OfBounds(value, Show) ?? ValueText.OfArray(value, Show) ?? value.ToString();
        }
    }
}
