// The script class of rigid bodies; its members come with the physics bindings.
namespace KorvaEngine
{
    public class Rigidbody : Component
    {
    }
}
