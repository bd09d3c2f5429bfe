// The script base class of colliders; its members come with the physics bindings.
namespace KorvaEngine
{
    public class Collider : Component
    {
    }
}
