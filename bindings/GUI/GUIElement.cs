// The script base class of screen-space GUI elements; its members come with the GUI element bindings.
namespace KorvaEngine
{
    public class GUIElement : Behaviour
    {
    }
}
