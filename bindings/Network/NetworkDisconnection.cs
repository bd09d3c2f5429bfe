// Why a peer was disconnected: the transport's message id.
namespace KorvaEngine
{
    public enum NetworkDisconnection
    {
        LostConnection = 20,
        Disconnected = 19,
    }
}
