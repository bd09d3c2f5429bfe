// The script class of fixed joints: the two bodies held together; the members are those of Joint.
namespace KorvaEngine
{
    public class FixedJoint : Joint
    {
    }
}
