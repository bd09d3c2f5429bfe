// A game that makes many script-visible objects: copies made in a loop, found again by type,
// with the script runtime's collector run on purpose and by itself in between.
using System.Runtime.CompilerServices;
using KorvaEngine;

namespace CoreBindingTests
{
    public static class ManyObjectsCases
    {
        // An engine call that the test registers: it makes script objects until collections have
        // started inside it; answers how many did (-1 when a wrapper came out wrong).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CollectWhileMakingScriptObjects(int count);

        public static int CallCollectingEngineCall(int count)
        {
            return CollectWhileMakingScriptObjects(count);
        }

        // Copies of one source, a forced full collection every forceEvery copies (0: none); then
        // every copy is found again and all are destroyed. Answers the number found.
        public static int InstantiateFindAndDestroy(int count, int forceEvery)
        {
            GameObject source = new GameObject("ManySource");
            Object[] copies = new Object[count];
            for (int i = 0; i < count; ++i)
            {
                copies[i] = Object.Instantiate(source);
                // Garbage between engine calls, so that collections also start by themselves.
                string filler = "copy " + i;
                if (forceEvery > 0 && filler.Length > 0 && i % forceEvery == forceEvery - 1)
                    System.GC.Collect();
            }
            Object[] found = Object.FindObjectsOfType(typeof(Transform));
            System.GC.Collect();
            int copiesFound = 0;
            foreach (Object each in found)
                if (each.name == "ManySource(Clone)")
                    ++copiesFound;
            foreach (Object copy in copies)
                Object.DestroyImmediate(copy);
            Object.DestroyImmediate(source);
            return copiesFound;
        }
    }
}
