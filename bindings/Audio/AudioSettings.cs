// The script class of the audio system's global settings: the speaker mode asked for and the one
// the output device reports, the mixer's clock and rate, and the mixer's block size. Changing
// the speaker mode, the rate or the block size starts the audio system again with every sound.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    // Values as the audio kit numbers its speaker modes.
    public enum AudioSpeakerMode
    {
        Raw = 0,
        Mono = 1,
        Stereo = 2,
        Quad = 3,
        Surround = 4,
        Mode5point1 = 5,
        Mode7point1 = 6,
        Prologic = 7
    }

    public sealed class AudioSettings
    {
        // The speaker mode the output device reported when the audio system started.
        public static extern AudioSpeakerMode driverCaps
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The mode asked for, which may differ from the one in use.
        public static extern AudioSpeakerMode speakerMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Seconds of sound mixed outside pauses; any thread may read it.
        public static extern double dspTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int outputSampleRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The block length is clamped to 64 .. 4096 samples.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDSPBufferSize(int bufferLength, int numBuffers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDSPBufferSize(out int bufferLength, out int numBuffers);
    }
}
