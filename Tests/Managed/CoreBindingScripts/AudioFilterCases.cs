// Script audio filters: a gain that notes what each call was handed and on which thread, a filter
// that throws, one that fills silence with a level, one that holds the mixer in its callback until
// native memory says otherwise, and a reader of script-filled clips that notes its array length.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using KorvaEngine;

namespace CoreBindingTests
{
    public static class AudioFilterCases
    {
        private static readonly object s_Lock = new object();
        public static float s_Gain = 1.0f;
        private static int s_Calls;
        private static int s_Length = -1;
        private static int s_Channels = -1;
        private static string s_Thread = "";
        private static int s_ReadLength = -1;
        // Native words: the filter holds while the first is 1, and sets the second as it enters
        // and the third as it leaves.
        public static IntPtr s_Hold = IntPtr.Zero;

        public static void Reset(float gain)
        {
            lock (s_Lock)
            {
                s_Gain = gain;
                s_Calls = 0;
                s_Length = -1;
                s_Channels = -1;
                s_Thread = "";
                s_ReadLength = -1;
                s_Hold = IntPtr.Zero;
            }
        }

        public static void HoldAt(IntPtr words)
        {
            lock (s_Lock)
                s_Hold = words;
        }

        internal static float Called(float[] data, int channels)
        {
            lock (s_Lock)
            {
                ++s_Calls;
                s_Length = data.Length;
                s_Channels = channels;
                s_Thread = File.ReadAllText("/proc/thread-self/comm").Trim();
                return s_Gain;
            }
        }

        internal static void Hold()
        {
            IntPtr words;
            lock (s_Lock)
                words = s_Hold;
            if (words == IntPtr.Zero)
                return;
            Marshal.WriteInt32(words, 4, 1);
            // Bounded: ten seconds at most.
            for (int i = 0; i < 10000 && Marshal.ReadInt32(words, 0) == 1; ++i)
                Thread.Sleep(1);
            Marshal.WriteInt32(words, 8, 1);
        }

        public static string Seen()
        {
            lock (s_Lock)
                return "calls=" + (s_Calls > 0 ? "some" : "none") + ";length=" + s_Length + ";channels=" + s_Channels + ";thread=" + s_Thread;
        }

        public static int Calls()
        {
            lock (s_Lock)
                return s_Calls;
        }

        // A reader of a script-filled clip that notes the length of the array it is handed.
        public static void GiveReader(AudioClip clip)
        {
            const BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(AudioClip).GetField("m_PCMReaderCallback", flags).SetValue(clip, new AudioClip.PCMReaderCallback(Read));
        }

        private static void Read(float[] data)
        {
            lock (s_Lock)
                s_ReadLength = data.Length;
        }

        public static int ReadLength()
        {
            lock (s_Lock)
                return s_ReadLength;
        }
    }

    public class GainFilter : MonoBehaviour
    {
        private void OnAudioFilterRead(float[] data, int channels)
        {
            float gain = AudioFilterCases.Called(data, channels);
            AudioFilterCases.Hold();
            for (int i = 0; i < data.Length; ++i)
                data[i] *= gain;
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        private void OnAudioFilterRead(float[] data, int channels)
        {
            AudioFilterCases.Called(data, channels);
            data[0] = 0.75f;
            throw new InvalidOperationException("filter failed");
        }
    }

    public class LevelFilter : MonoBehaviour
    {
        private void OnAudioFilterRead(float[] data, int channels)
        {
            AudioFilterCases.Called(data, channels);
            for (int i = 0; i < data.Length; ++i)
                data[i] += 0.25f;
        }
    }
}
