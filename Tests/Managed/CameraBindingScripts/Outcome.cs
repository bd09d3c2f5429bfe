// A line of named results for the camera, GL, light and LOD binding tests: values in a fixed
// culture, exceptions as their class name and message.
using System;
using System.Globalization;
using TestScriptsShared;
using KorvaEngine;

namespace CameraBindingScripts
{
    public class Outcome : ResultLine<Outcome>
    {
        public Outcome() : base(Show, Caught)
        {
        }

        // "none", or the exception's class and message.
        static string Caught(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e.GetType().Name + "(" + e.Message + ")";
            }
            return "none";
        }

        static string Show(object value)
        {
            string common = ValueText.Common(value, "0.###");
            if (common != null)
                return common;
            System.Collections.IEnumerable items = value as System.Collections.IEnumerable;
            if (items != null && !(value is string))
                return ValueText.Items(items, Show);
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
