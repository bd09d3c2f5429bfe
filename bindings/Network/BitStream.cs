// What network serialization and network instantiation callbacks receive: the stream of a
// view's state and the description of the message.
namespace KorvaEngine
{
    public sealed class BitStream
    {
    }

    public struct NetworkMessageInfo
    {
    }
}
