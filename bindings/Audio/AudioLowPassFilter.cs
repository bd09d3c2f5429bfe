// The script class of the low-pass filter on a source's or listener's sound; each value reaches
// the filter's unit as it is set.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class AudioLowPassFilter : Behaviour
    {
        // Hertz.
        public extern float cutoffFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float lowpassResonaceQ
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
