// The script base class of animation clips; its members come with the animation bindings.
namespace KorvaEngine
{
    public class Motion : Object
    {
    }
}
