// The script class of the distortion filter on a source's or listener's sound.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class AudioDistortionFilter : Behaviour
    {
        // 0 passes the sound unchanged, 1 distorts it most.
        public extern float distortionLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
