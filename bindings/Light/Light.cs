// The script class of lights; its members come with the light bindings.
namespace KorvaEngine
{
    public class Light : Behaviour
    {
    }
}
