// Set-up of the engine assembly, run once by the engine right after the assembly has loaded.
namespace KorvaEngine
{
    internal static class ClassLibraryInitializer
    {
        private static int s_InitCount;

        private static void Init()
        {
            s_InitCount++;
            KorvaLogWriter.Init();
        }
    }
}
