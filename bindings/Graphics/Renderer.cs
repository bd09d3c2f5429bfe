// The script base class of renderers; its members come with the renderer bindings.
namespace KorvaEngine
{
    public class Renderer : Component
    {
    }
}
