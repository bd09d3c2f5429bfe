// What a coroutine may yield to say when it continues: the engine reads the class of the
// yielded object, and for WaitForSeconds its first field, the seconds as a 32-bit float.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
#pragma warning disable 414
        private float m_Seconds;
#pragma warning restore 414

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}
