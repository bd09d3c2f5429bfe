// The script base class of 2D colliders; its members come with the 2D physics bindings.
namespace KorvaEngine
{
    public class Collider2D : Behaviour
    {
    }
}
