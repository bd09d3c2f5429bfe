// The script class of character controllers; its members come with the physics bindings.
namespace KorvaEngine
{
    public class CharacterController : Collider
    {
    }
}
