// OcclusionPortal: a door of the baked occlusion data; occlusion culling sees it open while it is
// set open or while its game object is inactive.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class OcclusionPortal : Component
    {
        public extern bool open
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
