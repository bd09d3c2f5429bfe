// The script base class of joints; its members come with the physics bindings.
namespace KorvaEngine
{
    public class Joint : Component
    {
    }
}
