// Crash reports as scripts see them. This player keeps none, so the list is always empty.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class CrashReport
    {
        private readonly string id;
        public readonly DateTime time;
        public readonly string text;

        private CrashReport(string id, DateTime time, string text)
        {
            this.id = id;
            this.time = time;
            this.text = text;
        }

        public static CrashReport[] reports
        {
            get
            {
                string[] ids = GetReports();
                CrashReport[] result = new CrashReport[ids.Length];
                for (int i = 0; i < ids.Length; i++)
                {
                    double seconds;
                    string data;
                    GetReportData(ids[i], out seconds, out data);
                    result[i] = new CrashReport(ids[i], new DateTime(1970, 1, 1).AddSeconds(seconds), data);
                }
                return result;
            }
        }

        public void Remove()
        {
            RemoveReport(id);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetReportData(string id, out double secondsSinceUnixEpoch, out string text);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool RemoveReport(string id);
    }
}
