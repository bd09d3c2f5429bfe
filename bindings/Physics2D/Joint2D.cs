// The script base class of the 2D joints: the connected rigid body (null ties the joint to the
// world) and whether the two bodies still collide with each other.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class Joint2D : Behaviour
    {
        public extern Rigidbody2D connectedBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool collideConnected
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
