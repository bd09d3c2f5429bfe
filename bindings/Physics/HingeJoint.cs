// The script class of hinge joints; its members come with the physics bindings.
namespace KorvaEngine
{
    public class HingeJoint : Joint
    {
    }
}
