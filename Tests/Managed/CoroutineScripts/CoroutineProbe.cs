// Coroutines of every kind of wait, each logging its steps, and the starts and stops that
// scripts make through the script component's own members.
using System;
using System.Collections;
using KorvaEngine;

namespace CoroutineScripts
{
    public class CoroutineProbe : MonoBehaviour
    {
        public Coroutine m_Held;
        public Coroutine m_LastStarted;
        public float m_Seconds;

        IEnumerator YieldNull()
        {
            CallLog.Add("null0");
            yield return null;
            CallLog.Add("null1");
            yield return null;
            CallLog.Add("null2");
        }

        IEnumerator YieldValue()
        {
            CallLog.Add("value0");
            yield return 42;
            CallLog.Add("value1");
        }

        IEnumerator WaitSeconds(float seconds)
        {
            CallLog.Add("wait0");
            yield return new WaitForSeconds(seconds);
            CallLog.Add("wait1");
        }

        IEnumerator WaitFixed()
        {
            CallLog.Add("fixed0");
            yield return new WaitForFixedUpdate();
            CallLog.Add("fixed1");
        }

        IEnumerator WaitEnd()
        {
            CallLog.Add("end0");
            yield return new WaitForEndOfFrame();
            CallLog.Add("end1");
        }

        IEnumerator NeverYields()
        {
            CallLog.Add("never");
            yield break;
        }

        IEnumerator Inner()
        {
            CallLog.Add("inner0");
            yield return null;
            CallLog.Add("inner1");
        }

        IEnumerator Outer()
        {
            CallLog.Add("outer0");
            yield return StartCoroutine(Inner());
            CallLog.Add("outer1");
        }

        // Waits for a coroutine that has finished by the time it is yielded.
        IEnumerator AwaitFinished()
        {
            m_Held = StartCoroutine(Inner());
            yield return null;
            yield return null;
            CallLog.Add("await");
            yield return m_Held;
            CallLog.Add("awaited");
        }

        // Yields one finished coroutine many times over: each yield goes on at once.
        IEnumerator AwaitFinishedRepeatedly()
        {
            m_Held = StartCoroutine(Inner());
            yield return null;
            yield return null;
            for (int i = 0; i < 200000; ++i)
                yield return m_Held;
            CallLog.Add("awaited-repeatedly");
        }

        IEnumerator DestroysItselfThenThrows()
        {
            CallLog.Add("doomed0");
            yield return null;
            DestroyImmediate(this);
            throw new InvalidOperationException("step after destroy failed");
        }

        IEnumerator SecondWaiter()
        {
            yield return m_Held;
            CallLog.Add("second-resumed");
        }

        IEnumerator Throws()
        {
            CallLog.Add("throws0");
            yield return null;
            throw new InvalidOperationException("coroutine failed");
        }

        IEnumerator Loop(string tag)
        {
            while (true)
            {
                CallLog.Add(tag);
                yield return null;
            }
        }

        IEnumerator StopsAll()
        {
            CallLog.Add("stopper0");
            yield return null;
            StopAllCoroutines();
            CallLog.Add("stopper1");
            yield return null;
            CallLog.Add("stopper2");
        }

        int NotACoroutine(int value)
        {
            CallLog.Add("plain" + value);
            return value;
        }

        public void StartEnumeratorNull() { m_LastStarted = StartCoroutine(YieldNull()); }
        public void StartNeverYields() { m_LastStarted = StartCoroutine(NeverYields()); CallLog.Add(m_LastStarted == null ? "result-null" : "result-coroutine"); }
        public void StartNestedCoroutine() { StartCoroutine(Outer()); }
        public void StartAwaitFinished() { StartCoroutine(AwaitFinished()); }
        public void StartAwaitFinishedRepeatedly() { StartCoroutine(AwaitFinishedRepeatedly()); }
        public void StartTwoWaiters()
        {
            m_Held = StartCoroutine(Loop("held"));
            StartCoroutine(Outer2());
            StartCoroutine(SecondWaiter());
        }
        IEnumerator Outer2()
        {
            yield return m_Held;
            CallLog.Add("first-resumed");
        }
        public void StartLoopsBothWays()
        {
            StartCoroutine("Loop", "named");
            StartCoroutine(Loop("enumerated"));
        }
        public void StopLoopByName() { StopCoroutine("Loop"); }
        public void StartStopper() { StartCoroutine(StopsAll()); StartCoroutine(Loop("other")); }
        public void StartByNameWithFloat() { StartCoroutine("WaitSeconds", m_Seconds); }
        public void StartPlainByName() { CallLog.Add(StartCoroutine("NotACoroutine", 7) == null ? "result-null" : "result-coroutine"); }
        public void StartMissingByName() { CallLog.Add(StartCoroutine("NoSuchMethod") == null ? "result-null" : "result-coroutine"); }
        public void DropHeld() { m_Held = null; m_LastStarted = null; }
        public static void CollectGarbage() { GC.Collect(); GC.WaitForPendingFinalizers(); GC.Collect(); }
    }
}
