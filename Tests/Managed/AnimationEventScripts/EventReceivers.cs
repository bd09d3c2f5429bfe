// Event functions of the animation event tests: one of every parameter type an event may pass,
// refused signatures, a throwing one, and hooks into the test program. Each call is written to
// EventLog as "<class> <method> <argument>".
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;
using KorvaEngine;

namespace AnimationEventScripts
{
    public static class EventLog
    {
        private static readonly StringBuilder s_Lines = new StringBuilder();

        public static void Add(object source, string text)
        {
            if (s_Lines.Length > 0)
                s_Lines.Append('\n');
            s_Lines.Append(source.GetType().Name).Append(' ').Append(text);
        }

        public static string Take()
        {
            string lines = s_Lines.ToString();
            s_Lines.Length = 0;
            return lines;
        }
    }

    public static class TestHooks
    {
        // Runs what the test program set for the current test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Run(MonoBehaviour caller);
    }

    public enum Gait
    {
        Walk,
        Run,
        Sprint = 7,
    }

    public class Receiver : MonoBehaviour
    {
        private static AnimationEvent s_Kept;

        private static readonly FieldInfo s_Ptr = typeof(AnimationEvent).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
        private static readonly FieldInfo s_Source = typeof(AnimationEvent).GetField("m_Source", BindingFlags.NonPublic | BindingFlags.Instance);

        private void NoParameter() { EventLog.Add(this, "NoParameter"); }
        private void TakesInt(int value) { EventLog.Add(this, "TakesInt " + value); }
        private void TakesEnum(Gait gait) { EventLog.Add(this, "TakesEnum " + gait); }
        private void TakesFloat(float value) { EventLog.Add(this, "TakesFloat " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        private void TakesString(string text) { EventLog.Add(this, "TakesString " + (text == null ? "null" : "'" + text + "'")); }
        private void TakesObject(GameObject target) { EventLog.Add(this, "TakesObject " + (target == null ? "null" : target.name)); }
        private void TakesEvent(AnimationEvent lent)
        {
            s_Kept = lent;
            EventLog.Add(this, "TakesEvent lent=" + (Describe(lent) ? "set" : "null") + " source=" + s_Source.GetValue(lent));
        }
        private void TakesBool(bool value) { EventLog.Add(this, "TakesBool " + value); }
        private void TakesTwo(int a, int b) { EventLog.Add(this, "TakesTwo " + a + " " + b); }
        private void Throws() { throw new InvalidOperationException("thrown by an event function"); }
        private void Hook() { EventLog.Add(this, "Hook"); TestHooks.Run(this); }
        // The clip firing tests pass each event's time as its float parameter.
        private void Footstep(float time) { EventLog.Add(this, time.ToString(System.Globalization.CultureInfo.InvariantCulture)); }

        private static bool Describe(AnimationEvent e)
        {
            return (IntPtr)s_Ptr.GetValue(e) != IntPtr.Zero;
        }

        // Whether the event kept from the last TakesEvent still points at a native record.
        public static string KeptEvent()
        {
            return s_Kept == null ? "none" : Describe(s_Kept) ? "set" : "null";
        }
    }

    // A second script class with some of the same functions.
    public class Listener : MonoBehaviour
    {
        private void NoParameter() { EventLog.Add(this, "NoParameter"); }
        private void TakesBool(int value) { EventLog.Add(this, "TakesBool as int " + value); }
        private void Throws() { EventLog.Add(this, "Throws did not"); }
        private void Hook() { EventLog.Add(this, "Hook"); }
    }

    // Fields that legacy animation curves drive.
    public class Animated : MonoBehaviour
    {
        public float amount;
        public bool flag;
        public int count;
    }

    // A script class derived from another, for look-ups by the base class's script.
    public class AnimatedChild : Animated
    {
    }
}
