// Skybox: a camera's own sky material, drawn in place of the level's.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Skybox : Behaviour
    {
        // Null or a destroyed material clears it.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
