// The script class of the legacy animation component; its members come with the animation bindings.
namespace KorvaEngine
{
    public class Animation : Behaviour
    {
    }
}
