// The script class of cameras; its members come with the camera bindings.
namespace KorvaEngine
{
    public class Camera : Behaviour
    {
    }
}
