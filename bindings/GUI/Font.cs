// The script class of fonts, which text meshes and GUI styles name; its own members come with
// the font bindings.
namespace KorvaEngine
{
    public sealed class Font : Object
    {
    }
}
