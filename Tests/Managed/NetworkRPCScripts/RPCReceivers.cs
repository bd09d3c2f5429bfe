// Receivers of script remote procedure calls and of view state: every call goes to CallLog
// as one line, so the test reads what arrived and in which order.
using System.Collections;
using KorvaEngine;

namespace NetworkRPCScripts
{
    public static class CallLog
    {
        private static readonly TestScriptsShared.LineLog s_Lines = new TestScriptsShared.LineLog();
        public static BitStream KeptStream;

        public static void Add(string text)
        {
            s_Lines.Add(text);
        }

        public static string Take()
        {
            return s_Lines.Take();
        }
    }

    public class RPCReceiver : MonoBehaviour
    {
        [RPC] void TakeInt(int value, NetworkMessageInfo info) { CallLog.Add("TakeInt " + value + " from " + info.sender + " at " + info.timestamp.ToString("0.000")); }
        [RPC] void TakeIntFloat(int value, float other) { CallLog.Add("TakeIntFloat " + value + " " + other); }
        [RPC] void TakeFloat(float value) { CallLog.Add("TakeFloat " + value); }
        [RPC] void TakeString(string text) { CallLog.Add("TakeString " + (text == null ? "null" : text.Length.ToString())); }
        [RPC] void TakeInts(int[] values) { CallLog.Add("TakeInts " + string.Join(",", values)); }
        [RPC] void TakeDoubles(double[] values) { CallLog.Add("TakeDoubles"); }
        [RPC] void TakeStrings(string[] values) { CallLog.Add("TakeStrings"); }
        [RPC] void TakeThree(int a, int b, int c) { CallLog.Add("TakeThree " + a + " " + b + " " + c); }
        [RPC] IEnumerator Counting(int steps)
        {
            for (int i = 0; i < steps; ++i)
            {
                CallLog.Add("Counting " + i);
                yield return null;
            }
        }
        void NotMarked(int value) { CallLog.Add("NotMarked"); }
    }

    public class SecondReceiver : MonoBehaviour
    {
        [RPC] void TakeInt(int value) { CallLog.Add("Second TakeInt " + value); }
    }

    // Keeps the stream it was given, to try it after the call.
    public class StreamKeeper : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            CallLog.KeptStream = stream;
            CallLog.Add("OnSerializeNetworkView " + info.sender + " " + info.timestamp);
        }

        void OnNetworkInstantiate(NetworkMessageInfo info) { CallLog.Add("OnNetworkInstantiate " + info.sender); }
    }
}
