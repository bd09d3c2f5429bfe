// The script class of light-probe groups. The player keeps no probe positions in them: reading
// gives an empty array and setting changes nothing.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class LightProbeGroup : Behaviour
    {
        public extern Vector3[] probePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
