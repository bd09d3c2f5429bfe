// Receivers of messages sent by name, with parameters of the kinds the engine converts and of
// kinds it leaves to the script side's reflection call.
using System.Collections;
using KorvaEngine;

namespace CoroutineScripts
{
    public class Payload
    {
    }

    public class DerivedPayload : Payload
    {
    }

    public interface IMarked
    {
    }

    public class MessageProbe : MonoBehaviour, IMarked
    {
        public string m_Tag = "probe";

        void NoParameter() { CallLog.Add(m_Tag + ".none"); }
        void TakesInt(int value) { CallLog.Add(m_Tag + ".int" + value); }
        void TakesFloat(float value) { CallLog.Add(m_Tag + ".float" + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void TakesDouble(double value) { CallLog.Add(m_Tag + ".double" + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void TakesLong(long value) { CallLog.Add(m_Tag + ".long" + value); }
        void TakesString(string value) { CallLog.Add(m_Tag + ".string" + value); }
        void TakesVector(Vector3 value) { CallLog.Add(m_Tag + ".vector" + value.x); }
        void TakesPayload(Payload value) { CallLog.Add(m_Tag + ".payload" + value.GetType().Name); }
        void TakesObject(object value) { CallLog.Add(m_Tag + ".object" + value); }
        void TakesTwo(int a, int b) { CallLog.Add(m_Tag + ".two"); }
        IEnumerator AsCoroutine()
        {
            CallLog.Add(m_Tag + ".co0");
            yield return null;
            CallLog.Add(m_Tag + ".co1");
        }
    }

    public class SecondProbe : MessageProbe
    {
    }

    public class OtherScript : MonoBehaviour
    {
        void NoParameter() { CallLog.Add("other.none"); }
    }

    public class ProbeAsset : ScriptableObject
    {
    }

    public static class Boxes
    {
        public static object Int(int value) { return value; }
        public static object Float(float value) { return value; }
        public static object Double(double value) { return value; }
        public static object Text(string value) { return value; }
        public static object Vector(float x) { return new Vector3(x, 0, 0); }
        public static object NewPayload() { return new Payload(); }
        public static object NewDerivedPayload() { return new DerivedPayload(); }
        public static object NewProbeAsset() { return new ProbeAsset(); }
    }
}
