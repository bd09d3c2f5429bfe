// The record of what the test scripts did, in order, which the engine tests read and clear.
using System.Collections.Generic;

namespace CoroutineScripts
{
    public static class CallLog
    {
        private static readonly List<string> s_Entries = new List<string>();

        public static void Add(string entry)
        {
            s_Entries.Add(entry);
        }

        // The entries joined by spaces; the log is empty afterwards.
        public static string Take()
        {
            string text = string.Join(" ", s_Entries.ToArray());
            s_Entries.Clear();
            return text;
        }
    }
}
