// Script code for the profiler and the record-and-replay hook: the frame log, the switches,
// frames from a file, samples on threads without a recorder, the memory figures, and the
// screenshot of a reproduction run.
using System;
using System.Threading;
using KorvaEngine;
using KorvaEngineInternal;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class ProfilerCases
    {
        public static string SetLogFile(string path)
        {
            Profiler.logFile = path;
            return Profiler.logFile;
        }

        public static void SetSwitches(bool enabled, bool binary)
        {
            Profiler.enabled = enabled;
            Profiler.enableBinaryLog = binary;
        }

        public static string Switches()
        {
            Results r = new Results();
            r.Add("enabled", Profiler.enabled);
            r.Add("binary", Profiler.enableBinaryLog);
            return r.ToString();
        }

        public static string AddFrames(string file)
        {
            return Results.Caught(() => Profiler.AddFramesFromFile(file));
        }

        static void Samples(Object target)
        {
            Profiler.BeginSample("Cases.Outer");
            Profiler.BeginSample("Cases.Inner", target);
            Profiler.EndSample();
            Profiler.EndSample();
        }

        public static string SamplesHere(Object target)
        {
            return Results.Caught(() => Samples(target));
        }

        public static string SamplesOnAnotherThread(Object target)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Results.Caught(() => Samples(target)); });
            thread.Start();
            thread.Join();
            return result;
        }

        // The heap figures in one go: engine heap, script heap and used part, the allocators'
        // allocated, unused reserved and reserved bytes, and the object's own size.
        public static long[] Memory(Object o)
        {
            return new long[] { Profiler.usedHeapSize, Profiler.GetMonoHeapSize(), Profiler.GetMonoUsedSize(), Profiler.GetTotalAllocatedMemory(),
                Profiler.GetTotalUnusedReservedMemory(), Profiler.GetTotalReservedMemory(), Profiler.GetRuntimeMemorySize(o) };
        }

        public static string MissingObjectSize(Object destroyed)
        {
            Results r = new Results();
            r.Raises("null", () => Profiler.GetRuntimeMemorySize(null));
            r.Raises("destroyed", () => Profiler.GetRuntimeMemorySize(destroyed));
            return r.ToString();
        }

        public static void CaptureReproductionScreenshot()
        {
            Reproduction.CaptureScreenshot();
        }
    }
}
