// The script class of the high-pass filter on a source's or listener's sound; each value reaches
// the filter's unit as it is set.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class AudioHighPassFilter : Behaviour
    {
        // Hertz.
        public extern float cutoffFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float highpassResonaceQ
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
