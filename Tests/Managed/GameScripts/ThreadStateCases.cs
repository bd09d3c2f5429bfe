// Script code that the thread-state tests call: a call into the engine from script code.
using System.Runtime.CompilerServices;

namespace GameScripts
{
    public static class ThreadStateCases
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CallEngine();

        public static void CallEngineFromScript()
        {
            CallEngine();
        }
    }
}
