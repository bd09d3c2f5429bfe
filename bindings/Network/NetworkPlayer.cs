// The script side of a connected player: its player ID, the argument of the player
// notifications. Its members come with the networking bindings.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(int playerIndex) { index = playerIndex; }

        public override string ToString() { return index.ToString(); }
    }
}
