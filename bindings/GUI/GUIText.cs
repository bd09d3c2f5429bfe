// The script class of GUI text elements; its members come with the GUI element bindings.
namespace KorvaEngine
{
    public class GUIText : GUIElement
    {
    }
}
