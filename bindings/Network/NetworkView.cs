// The script class of network views; its members come with the networking bindings.
namespace KorvaEngine
{
    public class NetworkView : Behaviour
    {
    }
}
