// The loop the volume benchmark times: count sets of AudioSource.volume through its internal call.
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class VolumeLoop
    {
        public static float Set(AudioSource source, int count)
        {
            for (int i = 0; i < count; ++i)
                source.volume = (i & 1023) * (1.0f / 1024.0f);
            return source.volume;
        }
    }
}
