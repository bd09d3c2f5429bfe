// Coroutines that wait for an asynchronous operation that the engine test hands them.
using System;
using System.Collections;
using KorvaEngine;

namespace CoroutineScripts
{
    public class OperationProbe : MonoBehaviour
    {
        public AsyncOperation m_Operation;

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
