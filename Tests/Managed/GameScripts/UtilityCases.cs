// Script code that the runtime utility tests call: strings, constructors, exceptions, traces.
using System;
using System.Runtime.CompilerServices;

namespace GameScripts
{
    public static class StringCases
    {
        public static string Echo(string text) { return text; }
        public static int Length(string text) { return text == null ? -1 : text.Length; }
        public static string Greek() { return "\u03ba\u03cc\u03c1\u03b2\u03b1 \u00e9t\u00e9 \U0001F600"; }
        public static string[] Words() { return new string[] { "alpha", "\u00fcber", null }; }
        public static object BoxedFloat() { return 1.5f; }
        public static object BoxedInt() { return 42; }
        public static object BoxedTrue() { return true; }
        public static System.Collections.Generic.List<int> Numbers() { return new System.Collections.Generic.List<int> { 1, 2 }; }
    }

    public class CountedConstructor
    {
        public static int s_Count;
        public CountedConstructor() { s_Count++; }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor() { throw new InvalidOperationException("thrown by the constructor"); }
    }

    public class ParameterConstructor
    {
        public static int s_Count;
        public ParameterConstructor(int value) { s_Count += value; }
    }

    public static class TraceCases
    {
        public static void Throw() { throw new ArgumentException("bad argument"); }
        public static string TraceHere() { return KorvaEngine.StackTraceUtility.ExtractStackTrace(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CallIntoEngine();

        public static void LogFromScript()
        {
            CallIntoEngine();
        }
    }

    // Kept last: the trace tests above name their script line numbers.
    public static class NumberCases
    {
        // Number formatting runs in the runtime's native helper library.
        public static string FormattedFloat() { return (1.25f).ToString(System.Globalization.CultureInfo.InvariantCulture); }
    }
}
