// The script runtime's console output goes to the player log: the engine assembly's set-up
// installs this writer as the console's output and error writer.
using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace KorvaEngine
{
    internal class KorvaLogWriter : TextWriter
    {
        public override Encoding Encoding { get { return Encoding.UTF8; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToKorvaLog(string text);

        public static void Init()
        {
            KorvaLogWriter writer = new KorvaLogWriter();
            Console.SetOut(writer);
            Console.SetError(writer);
        }

        public override void Write(char value)
        {
            WriteStringToKorvaLog(value.ToString());
        }

        public override void Write(string text)
        {
            WriteStringToKorvaLog(text);
        }
    }
}
