// Script methods that the invocation and exception tests call from engine code, and the
// internal calls through which script code meets the engine's raising functions.
using System;
using System.Runtime.CompilerServices;

namespace GameScripts
{
    public class InvocationCases
    {
        public static int s_LastInt;
        public static string s_LastText;
        public int m_Calls;

        public static int Take(int value) { s_LastInt = value; return value; }
        public static string Concat(string a, int b, float c, bool d) { s_LastText = a + "|" + b + "|" + (int)(c * 10) + "|" + d; return s_LastText; }
        public static bool ReturnsFalse() { return false; }
        public static bool ReturnsTrue() { return true; }
        public static bool Throws() { throw new InvalidOperationException("thrown for the test"); }
        public static void ThrowsWithInner() { throw new ArgumentException("outer", new FormatException("inner")); }
        public static string TakesInvocation(InvocationCases value) { return value == null ? "null" : "instance"; }
        public void Count() { m_Calls++; }
    }

    // A script object that stands for a native record, whose address it keeps first.
    public class TrackedThing
    {
#pragma warning disable 169
        private IntPtr m_Ptr;
#pragma warning restore 169
    }

    // A script object with no field at all, which cannot stand for a native record.
    public class UntrackedThing
    {
    }

    public static class RaiseCases
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseWith(int kind, string text);

        // The raised exception's class and message, or "none".
        public static string Catch(int kind, string text)
        {
            try
            {
                RaiseWith(kind, text);
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ":" + e.Message;
            }
        }

        public static string ReadText(KorvaEngine.TextAsset asset)
        {
            try { return asset.text; }
            catch (Exception e) { return e.GetType().FullName; }
        }

        public static byte[] ReadBytes(KorvaEngine.TextAsset asset)
        {
            return asset.bytes;
        }
    }
}
