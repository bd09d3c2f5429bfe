// Samples that scripts open and close by name; they appear in the calling thread's profiler
// frame like the engine's own samples.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Profiler
    {
        public static void BeginSample(string name)
        {
            BeginSampleOnly(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginSample(string name, Object targetObject);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void BeginSampleOnly(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndSample();
    }
}
