// The exception that engine members raise for errors of the engine's own kind.
using System;

namespace KorvaEngine
{
    public class KorvaException : Exception
    {
        public KorvaException() {}
        public KorvaException(string message) : base(message) {}
        public KorvaException(string message, Exception innerException) : base(message, innerException) {}
    }
}
