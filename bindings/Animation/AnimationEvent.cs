// AnimationEvent: the script side of an animation event record, which the engine reaches through
// the pointer in the first field. The flag after it is 1 for an event a script made and 0 for
// the clip's own event that the engine lends to an event function for the time of the call.
using System;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
#pragma warning disable 649
        internal IntPtr m_Ptr;
        internal int m_Source;
#pragma warning restore 649
    }
}
