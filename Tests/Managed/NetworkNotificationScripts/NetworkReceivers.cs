// Receivers of the network manager's script notifications, each reading its argument as the
// declared parameter type; every call goes to NotificationLog as "<method> <argument>".
using KorvaEngine;

namespace NetworkNotificationScripts
{
    public static class NotificationLog
    {
        private static readonly TestScriptsShared.LineLog s_Lines = new TestScriptsShared.LineLog();

        public static void Add(string text)
        {
            s_Lines.Add(text);
        }

        public static string Take()
        {
            return s_Lines.Take();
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
