// Whether a message sent by name must find a receiver. The engine accepts the value and does
// not act on it.
namespace KorvaEngine
{
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }
}
