// The script class of constant forces; its members come with the physics bindings.
namespace KorvaEngine
{
    public class ConstantForce : Behaviour
    {
    }
}
