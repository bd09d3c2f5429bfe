// Readers of script-filled clips: they fill the kit's buffer with a level and note the name of
// the thread they run on; one kind fails after a few calls.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using KorvaEngine;

namespace CoreBindingTests
{
    public static class AudioClipCases
    {
        private static readonly object s_Lock = new object();
        private static readonly List<string> s_Threads = new List<string>();
        private static int s_Calls;
        private static int s_FailAfter = int.MaxValue;
        private static int s_Position = -1;

        // The reader and position callbacks a clip made by script would have.
        public static void GiveCallbacks(AudioClip clip, int failAfter)
        {
            lock (s_Lock)
            {
                s_Threads.Clear();
                s_Calls = 0;
                s_FailAfter = failAfter;
                s_Position = -1;
            }
            const BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(AudioClip).GetField("m_PCMReaderCallback", flags).SetValue(clip, new AudioClip.PCMReaderCallback(Read));
            typeof(AudioClip).GetField("m_PCMSetPositionCallback", flags).SetValue(clip, new AudioClip.PCMSetPositionCallback(SetPosition));
        }

        private static void Read(float[] data)
        {
            int call;
            lock (s_Lock)
            {
                call = s_Calls++;
                string name = File.ReadAllText("/proc/thread-self/comm").Trim();
                if (!s_Threads.Contains(name))
                    s_Threads.Add(name);
            }
            if (call >= s_FailAfter)
            {
                data[0] = 0.75f;
                throw new InvalidOperationException("reader failed");
            }
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0.25f;
        }

        private static void SetPosition(int position)
        {
            lock (s_Lock)
                s_Position = position;
        }

        // The threads the reader ran on, the calls and the last position set.
        public static string Seen()
        {
            lock (s_Lock)
                return "threads=" + string.Join(",", s_Threads.ToArray()) + ";calls=" + (s_Calls > 0 ? "some" : "none") + ";position=" + s_Position;
        }
    }
}
