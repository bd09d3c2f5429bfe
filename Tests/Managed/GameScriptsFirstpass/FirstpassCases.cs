// A class of the earlier game assembly, found by class look-ups after the engine assembly.
namespace GameScripts
{
    public class FirstpassThing
    {
        public static int Answer() { return 7; }
    }
}
