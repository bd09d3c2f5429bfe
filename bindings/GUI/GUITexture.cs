// The script class of GUI texture elements; its members come with the GUI element bindings.
namespace KorvaEngine
{
    public class GUITexture : GUIElement
    {
    }
}
