// The component of a game object that is a tree; its data is the editor's and reads as none.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Tree : Component
    {
        public extern MonoBehaviour data
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
