// The record-and-replay tool's hook in scripts: a screenshot of this frame for the log.
using System.Runtime.CompilerServices;

namespace KorvaEngineInternal
{
    public static class Reproduction
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}
