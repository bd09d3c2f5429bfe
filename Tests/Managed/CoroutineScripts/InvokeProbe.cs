// Methods called by name later through Invoke and InvokeRepeating, and the script side's own
// cancelling and queries.
using System;
using KorvaEngine;

namespace CoroutineScripts
{
    public class InvokeProbe : MonoBehaviour
    {
        public float m_Rate;

        void Ping() { CallLog.Add("ping"); }
        void Pong() { CallLog.Add("pong"); }
        void Takes(int value) { CallLog.Add("takes" + value); }

        public void InvokePingSoon() { Invoke("Ping", 0.45f); }
        public void InvokePingNow() { Invoke("Ping", 0.0f); }
        public void RepeatPong() { InvokeRepeating("Pong", 0.15f, 0.3f); }
        public void RepeatWithRate()
        {
            try
            {
                InvokeRepeating("Pong", 0.05f, m_Rate);
                CallLog.Add("accepted");
            }
            catch (Exception e)
            {
                CallLog.Add(e.GetType().Name + ":" + e.Message);
            }
        }
        public void InvokeWithParameter() { Invoke("Takes", 0.0f); }
        public void InvokeMissing() { Invoke("NoSuchMethod", 0.0f); }
        public void CancelPong() { CancelInvoke("Pong"); }
        public void CancelAll() { CancelInvoke(); }
        public void Query()
        {
            CallLog.Add("any:" + IsInvoking() + " ping:" + IsInvoking("Ping") + " pong:" + IsInvoking("Pong"));
        }
    }
}
