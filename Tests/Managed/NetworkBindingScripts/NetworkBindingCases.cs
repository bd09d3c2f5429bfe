// Script code for the networking script API as games call it: a server started and read back
// through Network, view IDs, the master server's settings and host list, the master server's
// events, and every internal call made from another thread. Each case returns what it saw as
// "name=value" items separated by ';'.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;
using KorvaEngine;

namespace NetworkBindingScripts
{
    public static class NetworkBindingCases
    {
        private const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        private static string Join(List<string> items) { return string.Join(";", items.ToArray()); }

        private static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        private static readonly Type[] kClasses = { typeof(Network), typeof(MasterServer), typeof(NetworkPlayer), typeof(NetworkViewID),
            typeof(NetworkView), typeof(BitStream), typeof(Ping), typeof(NetworkMessageInfo) };

        private static List<MethodBase> InternalCalls()
        {
            List<MethodBase> calls = new List<MethodBase>();
            foreach (Type type in kClasses)
            {
                foreach (MethodInfo method in type.GetMethods(kAll | BindingFlags.DeclaredOnly))
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        calls.Add(method);
                foreach (ConstructorInfo constructor in type.GetConstructors(kAll))
                    if ((constructor.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        calls.Add(constructor);
            }
            return calls;
        }

        // An instance to call a member on without running any engine code: fields left zero.
        private static object Target(MethodBase method)
        {
            if (method.IsStatic || method is ConstructorInfo)
                return null;
            object target = System.Runtime.Serialization.FormatterServices.GetUninitializedObject(method.DeclaringType);
            if (target is Ping)
                GC.SuppressFinalize(target);
            return target;
        }

        // "Class::member" of every internal call the networking classes declare, sorted.
        public static string InternalCallNames()
        {
            List<string> names = new List<string>();
            foreach (MethodBase method in InternalCalls())
                names.Add(method.DeclaringType.Name + "::" + method.Name);
            names.Sort(StringComparer.Ordinal);
            return string.Join(",", names.ToArray());
        }

        // Every call from another thread: each must raise ArgumentException with its own name
        // first, but DestroyPing, which must run. Lists the calls that did otherwise.
        public static string EveryCallFromAnotherThread()
        {
            return TestScriptsShared.Hidden.EveryCallFromOtherThread(InternalCalls(), (method, arguments) => {
                object target = Target(method);
                return Raised(() => {
                    if (method is ConstructorInfo)
                        ((ConstructorInfo)method).Invoke(arguments);
                    else
                        method.Invoke(target, arguments);
                });
            }, method => method.Name == "DestroyPing" ? "no exception" : "System.ArgumentException(" + method.Name + " can only be called from the main thread.");
        }

        public static string ServerSession()
        {
            List<string> items = new List<string>();
            items.Add("before=" + Network.peerType + "," + Network.isServer + "," + Network.isClient);
            Network.logLevel = NetworkLogLevel.Informational;
            Network.incomingPassword = "säkert";
            NetworkConnectionError started = Network.InitializeServer(4, 0, false);
            items.Add("started=" + started);
            items.Add("after=" + Network.peerType + "," + Network.isServer + "," + Network.isClient);
            items.Add("player=" + Network.player + "," + (Network.player.port > 0));
            items.Add("connections=" + Network.connections.Length);
            items.Add("password=" + Network.incomingPassword);
            items.Add("log=" + Network.logLevel);
            Network.sendRate = 22.5f;
            items.Add("sendRate=" + Network.sendRate);
            Network.maxConnections = 7;
            items.Add("max=" + Network.maxConnections);
            Network.isMessageQueueRunning = false;
            items.Add("queue=" + Network.isMessageQueueRunning);
            Network.isMessageQueueRunning = true;
            NetworkViewID allocated = Network.AllocateViewID();
            items.Add("viewID=" + allocated + "," + allocated.isMine + "," + allocated.owner);
            items.Add("unassigned=" + NetworkViewID.unassigned + "," + (NetworkViewID.unassigned == new NetworkViewID()) + "," + (allocated == NetworkViewID.unassigned));
            items.Add("time=" + (Network.time >= 0.0));
            items.Add("useNat=" + Network.useNat);
            return Join(items);
        }

        public static string SetMinimumViewIDs(int count)
        {
            Network.minimumAllocatableViewIDs = count;
            return "minimum=" + Network.minimumAllocatableViewIDs;
        }

        public static string Connections()
        {
            StringBuilder text = new StringBuilder();
            foreach (NetworkPlayer player in Network.connections)
                text.Append(player + ":" + player.ipAddress + ":" + (player.port > 0) + ":" + (player.guid.Length > 0) + ";");
            return text.ToString();
        }

        public static string ConnectToNoHosts()
        {
            string empty = Network.Connect(new string[0], 25000).ToString();
            string raised = Raised(() => Network.Connect((string[])null, 25000));
            return "empty=" + empty + ";null=" + raised.Substring(0, raised.IndexOf('('));
        }

        public static string Disconnect()
        {
            Network.Disconnect(0);
            return "after=" + Network.peerType;
        }

        public static string MasterServerSettings()
        {
            List<string> items = new List<string>();
            items.Add("default=" + MasterServer.ipAddress + ":" + MasterServer.port + "," + MasterServer.updateRate + "," + MasterServer.dedicatedServer);
            MasterServer.ipAddress = "127.0.0.1";
            MasterServer.port = 23999;
            MasterServer.updateRate = 30;
            MasterServer.dedicatedServer = true;
            items.Add("set=" + MasterServer.ipAddress + ":" + MasterServer.port + "," + MasterServer.updateRate + "," + MasterServer.dedicatedServer);
            MasterServer.ipAddress = "not an address";
            items.Add("bad=" + MasterServer.ipAddress + ":" + MasterServer.port);
            return Join(items);
        }

        public static string HostList()
        {
            StringBuilder text = new StringBuilder();
            HostData[] hosts = MasterServer.PollHostList();
            text.Append(hosts.Length);
            foreach (HostData host in hosts)
                text.Append(";" + host.useNat + "," + host.gameType + "," + host.gameName + "," + host.connectedPlayers + "/" + host.playerLimit
                    + "," + string.Join("|", host.ip) + "," + host.port + "," + host.passwordProtected + "," + host.comment + "," + host.guid);
            return text.ToString();
        }

        public static string ClearHostList()
        {
            MasterServer.ClearHostList();
            return "hosts=" + MasterServer.PollHostList().Length;
        }

        public static void RegisterHost(string gameType, string gameName)
        {
            MasterServer.RegisterHost(gameType, gameName, "");
        }
    }

    // Collects the master server's notifications as "<method> <argument>".
    public class MasterServerReceiver : MonoBehaviour
    {
        private static readonly StringBuilder s_Lines = new StringBuilder();

        public static string Take()
        {
            string lines = s_Lines.ToString();
            s_Lines.Length = 0;
            return lines;
        }

        private static void Add(string line)
        {
            if (s_Lines.Length > 0)
                s_Lines.Append('\n');
            s_Lines.Append(line);
        }

        void OnMasterServerEvent(MasterServerEvent masterServerEvent) { Add("OnMasterServerEvent " + masterServerEvent); }
        void OnFailedToConnectToMasterServer(NetworkConnectionError error) { Add("OnFailedToConnectToMasterServer " + error); }
        void OnDisconnectedFromMasterServer(NetworkDisconnection reason) { Add("OnDisconnectedFromMasterServer " + reason); }
    }

    // A stand-in of the BitStream script object: its first field holds the native packer.
    public sealed class PackerHolder
    {
        public IntPtr packer;
    }
}

namespace NetworkBindingScripts
{
    // A small game played through the script API: the server's calls, its views' state and its
    // network instantiates reach SessionPeer scripts, which log what arrived.
    public static class GameSession
    {
        private static readonly StringBuilder s_Lines = new StringBuilder();
        public static int Counter = 7;
        public static BitStream KeptStream;
        private static Ping s_Ping;

        public static void Add(string line)
        {
            if (s_Lines.Length > 0)
                s_Lines.Append('\n');
            s_Lines.Append(line);
        }

        public static string Take()
        {
            string lines = s_Lines.ToString();
            s_Lines.Length = 0;
            return lines;
        }

        public static string StartServer()
        {
            NetworkConnectionError started = Network.InitializeServer(4, 0, false);
            return started + ";" + Network.player.port;
        }

        public static string Connect(int port)
        {
            NetworkConnectionError result = Network.Connect("127.0.0.1", port);
            return result + ";" + Network.peerType;
        }

        // The view observes its SessionPeer, sends unreliably and is read back.
        public static string Observe(NetworkView view)
        {
            List<string> items = new List<string>();
            Component peer = view.GetComponent<SessionPeer>();
            items.Add("before=" + (view.observed == null) + "," + view.stateSynchronization);
            view.observed = peer;
            view.stateSynchronization = NetworkStateSynchronization.Unreliable;
            items.Add("after=" + (view.observed == peer) + "," + view.stateSynchronization);
            view.stateSynchronization = NetworkStateSynchronization.ReliableDeltaCompressed;
            items.Add("mine=" + view.isMine + "," + view.owner + "," + (NetworkView.Find(view.viewID) == view));
            return Join(items);
        }

        public static void ClearObserved(NetworkView view)
        {
            view.observed = null;
            Add("observed=" + (view.observed == null));
        }

        public static string Scope(NetworkView view, int player)
        {
            bool first = view.SetScope(new NetworkPlayer(player), false);
            bool second = view.SetScope(new NetworkPlayer(player), true);
            return first + "," + second;
        }

        public static void Greet(NetworkView view, int value) { view.RPC("Greet", RPCMode.Others, value, "hej"); }
        public static void GreetPlayer(NetworkView view, int player, int value) { view.RPC("Greet", new NetworkPlayer(player), value, "du"); }
        public static void GreetServer(NetworkView view, int value) { view.RPC("Greet", RPCMode.Server, value, "server"); }

        public static string Spawn(GameObject prefab)
        {
            KorvaEngine.Object made = Network.Instantiate(prefab, new Vector3(1, 2, 3), Quaternion.identity, 0);
            GameObject spawned = made as GameObject;
            return spawned == null ? "none" : spawned.networkView.viewID.ToString();
        }

        public static void Despawn(GameObject spawned) { Network.Destroy(spawned.networkView.viewID); }

        private static string Raised(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        // Every member of the stream kept after OnSerializeNetworkView returned.
        public static string TryKeptStream()
        {
            BitStream stream = KeptStream;
            bool flag = false;
            char letter = 'a';
            short small = 0;
            int number = 0;
            float real = 0;
            Quaternion rotation = Quaternion.identity;
            Vector3 position = new Vector3(0, 0, 0);
            NetworkViewID id = NetworkViewID.unassigned;
            NetworkPlayer player = new NetworkPlayer(0);
            string text = "";
            Action[] members = {
                () => stream.Serialize(ref flag), () => stream.Serialize(ref letter), () => stream.Serialize(ref small),
                () => stream.Serialize(ref number), () => stream.Serialize(ref real), () => stream.Serialize(ref real, 0.5f),
                () => stream.Serialize(ref rotation), () => stream.Serialize(ref position), () => stream.Serialize(ref id),
                () => stream.Serialize(ref player), () => stream.Serialize(ref text), () => { bool r = stream.isReading; },
                () => { bool w = stream.isWriting; },
            };
            List<string> raised = new List<string>();
            foreach (Action member in members)
                raised.Add(Raised(member));
            return string.Join(",", raised.ToArray());
        }

        public static string StartPing(string address)
        {
            s_Ping = new Ping(address);
            return s_Ping.ip;
        }

        public static string PingState() { return s_Ping.isDone + "," + s_Ping.time + "," + s_Ping.ip; }

        public static string DestroyPing()
        {
            s_Ping.DestroyPing();
            s_Ping.DestroyPing();
            string state = PingState();
            s_Ping = null;
            return state;
        }

        public static string Services()
        {
            List<string> items = new List<string>();
            Network.natFacilitatorIP = "127.0.0.2";
            Network.natFacilitatorPort = 50005;
            Network.connectionTesterIP = "127.0.0.3";
            Network.connectionTesterPort = 10737;
            Network.proxyIP = "127.0.0.4";
            Network.proxyPort = 10746;
            Network.useProxy = true;
            Network.proxyPassword = "lösen";
            items.Add("nat=" + Network.natFacilitatorIP + "," + Network.natFacilitatorPort);
            items.Add("tester=" + Network.connectionTesterIP + "," + Network.connectionTesterPort);
            items.Add("proxy=" + Network.proxyIP + "," + Network.proxyPort + "," + Network.useProxy + "," + Network.proxyPassword);
            Network.proxyIP = "proxy.invalid";
            items.Add("bad=" + Network.proxyIP);
            Network.useProxy = false;
            return Join(items);
        }

        public static string TestConnection(bool nat, bool force) { return (nat ? Network.TestConnectionNAT(force) : Network.TestConnection(force)).ToString(); }

        public static string PublicAddress() { return Network.HavePublicAddress().ToString(); }

        public static string LocalIP() { return Network.player.ipAddress; }

        public static string ConnectToGuid(string guid) { return Network.Connect(guid).ToString(); }

        public static void RemoveRPCs(int player) { Network.RemoveRPCs(new NetworkPlayer(player)); }

        public static void DestroyPlayerObjects(int player) { Network.DestroyPlayerObjects(new NetworkPlayer(player)); }

        private static string Join(List<string> items) { return string.Join(";", items.ToArray()); }
    }

    public class SessionPeer : MonoBehaviour
    {
        [RPC] void Greet(int value, string text, NetworkMessageInfo info)
        {
            GameSession.Add(name + " Greet " + value + " " + text + " from " + info.sender + " view " + (info.networkView.viewID == networkView.viewID));
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            GameSession.KeptStream = stream;
            int counter = GameSession.Counter;
            bool flag = true;
            char letter = '\u0141';
            short small = -3;
            float real = 0.25f;
            Vector3 position = new Vector3(1.5f, -2, 3);
            Quaternion rotation = new Quaternion(0, 0, 1, 0);
            NetworkViewID id = networkView.viewID;
            NetworkPlayer player = new NetworkPlayer(5);
            string text = "tillstånd";
            stream.Serialize(ref counter);
            stream.Serialize(ref flag);
            stream.Serialize(ref letter);
            stream.Serialize(ref small);
            stream.Serialize(ref real);
            stream.Serialize(ref position);
            stream.Serialize(ref rotation);
            stream.Serialize(ref id);
            stream.Serialize(ref player);
            stream.Serialize(ref text);
            if (stream.isReading)
                GameSession.Add(name + " read " + counter + " " + flag + " " + (int)letter + " " + small + " " + real + " " + position.x + "/" + position.y + "/" + position.z
                    + " " + rotation.z + " " + (id == networkView.viewID) + " " + player + " " + text);
        }

        void OnNetworkInstantiate(NetworkMessageInfo info) { GameSession.Add(name + " instantiated by " + info.sender); }
    }
}

namespace NetworkBindingScripts
{
    // A Transform's state written by a script: what the native Transform serializer packs, with
    // its thresholds, through the script BitStream.
    public class TransformStateScript : MonoBehaviour
    {
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            stream.Serialize(ref position, 0.00001f);
            stream.Serialize(ref rotation, 0.0001f);
            stream.Serialize(ref scale, 0.00001f);
        }
    }
}
