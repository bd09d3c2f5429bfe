// Receivers of the network manager's script notifications, each reading its argument as the
// declared parameter type; every call goes to NotificationLog as "<method> <argument>".
using System.Text;
using KorvaEngine;

namespace NetworkNotificationScripts
{
    public static class NotificationLog
    {
        private static readonly StringBuilder s_Lines = new StringBuilder();

        public static void Add(string text)
        {
            if (s_Lines.Length > 0)
                s_Lines.Append('\n');
            s_Lines.Append(text);
        }

        public static string Take()
        {
            string lines = s_Lines.ToString();
            s_Lines.Length = 0;
            return lines;
        }
    }

    public class NetworkReceiver : MonoBehaviour
    {
        void OnServerInitialized(NetworkPlayer player) { NotificationLog.Add("OnServerInitialized " + player); }
        void OnPlayerConnected(NetworkPlayer player) { NotificationLog.Add("OnPlayerConnected " + player); }
        void OnConnectedToServer() { NotificationLog.Add("OnConnectedToServer"); }
        void OnPlayerDisconnected(NetworkPlayer player) { NotificationLog.Add("OnPlayerDisconnected " + player); }
        void OnDisconnectedFromServer(NetworkDisconnection reason) { NotificationLog.Add("OnDisconnectedFromServer " + reason); }
        void OnFailedToConnect(NetworkConnectionError error) { NotificationLog.Add("OnFailedToConnect " + error); }
    }
}
