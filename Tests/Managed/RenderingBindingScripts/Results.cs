// Helpers of the rendering binding test scripts: a line of named results, exceptions as text,
// and array comparisons that name the first element that differs.
using System;
using System.Collections.Generic;
using System.Globalization;
using TestScriptsShared;
using KorvaEngine;

namespace RenderingBindingScripts
{
    public class Results : ResultLine<Results>
    {
        public Results() : base(Show, Caught)
        {
        }

        public static string Caught(Action action)
        {
            return Raised.ClassAndMessage(action);
        }

        // "same" when both hold equal elements in order, else where they part.
        public static string Same<T>(T[] expected, T[] actual)
        {
            if (actual == null)
                return "null";
            if (expected.Length != actual.Length)
                return "length " + actual.Length;
            EqualityComparer<T> comparer = EqualityComparer<T>.Default;
            for (int i = 0; i < expected.Length; ++i)
            {
                if (!comparer.Equals(expected[i], actual[i]))
                    return "differs at " + i + ": " + Show(actual[i]);
            }
            return "same";
        }

        public static string Show(object value)
        {
            return ValueText.Common(value, "0.#####") ?? ValueText.OfVector2(value, Show) ?? ValueText.OfRect(value, Show) ?? ValueText.OfVector3(value, Show)
                ?? ValueText.OfVector4(value, Show) ?? ValueText.OfColor(value, Show) ?? ValueText.OfBounds(value, Show) ?? ValueText.OfArray(value, Show)
                ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
