// The script class of 2D rigid bodies; its members come with the 2D physics bindings.
namespace KorvaEngine
{
    public class Rigidbody2D : Component
    {
    }
}
