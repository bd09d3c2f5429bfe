// The script class of recording: the recording devices by name, and a recording into a new clip
// that the device fills from its start, in a loop when asked. A null or unknown device name
// means the first device. Recording needs the user's microphone right.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Microphone
    {
        // A clip of lengthSec seconds at frequency samples per second, or null when recording
        // does not start.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip Start(string deviceName, bool loop, int lengthSec, int frequency);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(string deviceName);

        // A name that several devices share is numbered: "name", "name 1", "name 2".
        public static extern string[] devices
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsRecording(string deviceName);

        // The sample frame the device writes next; any thread may ask.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPosition(string deviceName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDeviceCaps(string deviceName, out int minFreq, out int maxFreq);
    }
}
