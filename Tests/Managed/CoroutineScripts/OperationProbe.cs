// Coroutines that wait for an asynchronous operation the engine test hands them, through a
// script handle that keeps the operation's address first, as the engine's own handle does.
using System;
using System.Collections;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace CoroutineScripts
{
    [StructLayout(LayoutKind.Sequential)]
    public class OperationHandle
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649
    }

    public class OperationProbe : MonoBehaviour
    {
        public object m_Operation;

        IEnumerator WaitOperation()
        {
            CallLog.Add("op0");
            yield return m_Operation;
            CallLog.Add("op1");
        }

        IEnumerator AlsoWaitOperation()
        {
            CallLog.Add("also0");
            yield return m_Operation;
            CallLog.Add("also1");
        }
    }
}
