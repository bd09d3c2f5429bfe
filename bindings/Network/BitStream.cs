// What network serialization and remote calls hand to scripts: the stream of a view's state,
// whose first field is the engine's packer while OnSerializeNetworkView runs (null otherwise),
// and the description of a received message, laid out as the engine's own struct.
using System;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo
    {
        private double m_TimeStamp;
        private NetworkPlayer m_Sender;
        private NetworkViewID m_ViewID;

        // Seconds of the sender's clock when the message left; -1 when there is none.
        public double timestamp { get { return m_TimeStamp; } }
        // The sending player; -1 for this peer itself.
        public NetworkPlayer sender { get { return m_Sender; } }
        internal NetworkViewID viewID { get { return m_ViewID; } }
    }
}
