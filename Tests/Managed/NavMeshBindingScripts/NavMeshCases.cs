// Script code for the navigation script API as games call it: the static queries of the level's
// mesh and its paths, the agent's members (unplaced, destroyed, from another thread, with a null
// path), the off-mesh link an agent stands on and the obstacle's members. Each case returns what it saw as "name=value"
// items separated by ';'.
using System;
using System.Globalization;
using System.Reflection;
using System.Threading;
using TestScriptsShared;
using KorvaEngine;

namespace NavMeshBindingScripts
{
    public class Seen : ResultLine<Seen>
    {
        public Seen() : base(Text, Raised)
        {
        }

        public static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        public static string Text(object value)
        {
            if (value is float)
            {
                float number = (float)value;
                if (float.IsPositiveInfinity(number))
                    return "inf";
                return (Math.Abs(number) < 0.0001f ? 0.0f : number).ToString("0.###", CultureInfo.InvariantCulture);
            }
            if (value is NavMeshHit)
            {
                NavMeshHit hit = (NavMeshHit)value;
                return Text(hit.position) + " " + Text(hit.normal) + " " + Text(hit.distance) + " " + hit.mask + " " + Text(hit.hit);
            }
            Vector3[] points = value as Vector3[];
            if (points != null)
                return ValueText.Items(points, Text, " ");
            return ValueText.Truth(value) ?? ValueText.OfVector3(value, Text) ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }

    public static class NavMeshCases
    {

        // On the 4 x 4 quad grid.
        public static string StaticQueries()
        {
            Seen s = new Seen();
            NavMeshHit hit;
            s.Add("near", NavMesh.SamplePosition(new Vector3(1.5f, 0.5f, 1.5f), out hit, 0.4f, NavMesh.AllAreas));
            s.Add("nearHit", hit);
            s.Add("within", NavMesh.SamplePosition(new Vector3(1.5f, 0.5f, 1.5f), out hit, 0.6f, NavMesh.AllAreas));
            s.Add("withinHit", hit);
            s.Add("ray", NavMesh.Raycast(new Vector3(0.5f, 0, 0.5f), new Vector3(9, 0, 0.5f), out hit, NavMesh.AllAreas));
            s.Add("rayHit", hit);
            s.Add("edge", NavMesh.FindClosestEdge(new Vector3(1.5f, 0, 0.25f), out hit, NavMesh.AllAreas));
            s.Add("edgeHit", hit);

            NavMeshPath path = new NavMeshPath();
            s.Add("newStatus", path.status);
            s.Add("path", NavMesh.CalculatePath(new Vector3(0.5f, 0, 0.5f), new Vector3(3.5f, 0, 3.5f), NavMesh.AllAreas, path));
            s.Add("status", path.status);
            s.Add("corners", path.corners);
            path.ClearCorners();
            s.Add("cleared", path.corners.Length);
            s.Add("clearedStatus", path.status);
            s.Add("nowhere", NavMesh.CalculatePath(new Vector3(0.5f, 0, 0.5f), new Vector3(30, 0, 30), NavMesh.AllAreas, path));
            s.Add("nullPath", CalculateIntoNullPath());

            NavMeshTriangulation triangulation = NavMesh.CalculateTriangulation();
            s.Add("triangulation", triangulation.vertices.Length + "/" + triangulation.indices.Length + "/" + triangulation.layers.Length);
            Vector3[] vertices;
            int[] indices;
#pragma warning disable 618
            NavMesh.Triangulate(out vertices, out indices);
#pragma warning restore 618
            s.Add("triangulate", vertices.Length + "/" + indices.Length);

            NavMesh.SetLayerCost(3, 2.5f);
            s.Add("cost", NavMesh.GetLayerCost(3));
            s.Add("jump", NavMesh.GetNavMeshLayerFromName("Jump"));
            NavMesh.AddOffMeshLinks();
            NavMesh.RestoreNavMesh();
            return s.ToString();
        }

        // The internal call itself with a null path: the public member would fail in script code
        // first.
        private static object CalculateIntoNullPath()
        {
            MethodInfo method = typeof(NavMesh).GetMethod("INTERNAL_CALL_CalculatePathInternal", BindingFlags.NonPublic | BindingFlags.Static);
            object[] arguments = { new Vector3(0.5f, 0, 0.5f), new Vector3(3.5f, 0, 3.5f), NavMesh.AllAreas, null };
            return method.Invoke(null, arguments);
        }

        // The corners of a path along a row of squares of the given length.
        public static string Corners(float length)
        {
            NavMeshPath path = new NavMeshPath();
            bool found = NavMesh.CalculatePath(new Vector3(0.5f, 0, 0.5f), new Vector3(length - 0.5f, 0, 0.5f), NavMesh.AllAreas, path);
            return found + ":" + path.status + ":" + Seen.Text(path.corners);
        }

        public static string NoMesh()
        {
            Seen s = new Seen();
            NavMeshHit hit;
            s.Add("sample", NavMesh.SamplePosition(Vector3.zero, out hit, 10, NavMesh.AllAreas));
            s.Add("sampleHit", hit);
            s.Add("ray", NavMesh.Raycast(Vector3.zero, Vector3.one, out hit, NavMesh.AllAreas));
            s.Add("edge", NavMesh.FindClosestEdge(Vector3.zero, out hit, NavMesh.AllAreas));
            NavMeshPath path = new NavMeshPath();
            s.Add("path", NavMesh.CalculatePath(Vector3.zero, Vector3.one, NavMesh.AllAreas, path));
            s.Add("status", path.status);
            s.Add("corners", path.corners.Length);
            NavMeshTriangulation triangulation = NavMesh.CalculateTriangulation();
            s.Add("triangulation", triangulation.vertices.Length + "/" + triangulation.indices.Length + "/" + triangulation.layers.Length);
            Vector3[] vertices = new Vector3[2];
            int[] indices = null;
#pragma warning disable 618
            NavMesh.Triangulate(out vertices, out indices);
#pragma warning restore 618
            s.Add("untouched", vertices == null ? "null" : vertices.Length.ToString());
            return s.ToString();
        }

        public static string UnplacedAgent(NavMeshAgent agent)
        {
            Seen s = new Seen();
            s.Add("destination", Seen.Raised(() => agent.destination = new Vector3(1, 0, 1)));
            NavMeshPath path = new NavMeshPath();
            s.Add("calculate", agent.CalculatePath(new Vector3(1, 0, 1), path));
            OffMeshLinkData current = agent.currentOffMeshLinkData;
            OffMeshLinkData next = agent.nextOffMeshLinkData;
            s.Add("current", current.valid + "/" + current.activated + "/" + current.linkType + "/" + Seen.Text(current.startPos) + "/" + Seen.Text(current.endPos) + "/" + Seen.Text(current.offMeshLink));
            s.Add("next", next.valid + "/" + Seen.Text(next.endPos));
            agent.CopyPathTo(path);
            s.Add("copied", path.status + "/" + path.corners.Length);
            NavMeshHit hit;
            s.Add("sample", agent.SamplePathPosition(NavMesh.AllAreas, 1, out hit));
            return s.ToString();
        }

        public static string PlacedAgent(NavMeshAgent agent)
        {
            Seen s = new Seen();
            NavMeshPath path = new NavMeshPath();
            s.Add("noPath", agent.CalculatePath(new Vector3(30, 0, 30), path));
            s.Add("calculate", agent.CalculatePath(new Vector3(3.5f, 0, 3.5f), path));
            s.Add("status", path.status);
            s.Add("set", agent.SetPath(path));
            s.Add("hasPath", agent.hasPath);
            s.Add("nullSet", Seen.Raised(() => agent.SetPath(null)));
            s.Add("nullCopy", Seen.Raised(() => agent.CopyPathTo(null)));
            s.Add("keptPath", agent.hasPath);
            s.Add("pathStatus", agent.pathStatus);
            s.Add("speed", agent.speed);
            agent.speed = 2;
            s.Add("newSpeed", agent.speed);
            agent.obstacleAvoidanceType = ObstacleAvoidanceType.LowQualityObstacleAvoidance;
            s.Add("avoidance", agent.obstacleAvoidanceType);
            agent.updateRotation = false;
            s.Add("updateRotation", agent.updateRotation);
            return s.ToString();
        }

        public static string DestroyedAgent(NavMeshAgent agent)
        {
            Seen s = new Seen();
            s.Add("speed", Seen.Raised(() => { float speed = agent.speed; }));
            s.Add("nullPathFirst", Seen.Raised(() => agent.SetPath(null)));
            return s.ToString();
        }

        public static string WarpFromOtherThread(NavMeshAgent agent)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Seen.Raised(() => agent.Warp(Vector3.zero)); });
            thread.Start();
            thread.Join();
            return result;
        }

        public static string OnLink(NavMeshAgent agent, OffMeshLink link)
        {
            Seen s = new Seen();
            s.Add("onLink", agent.isOnOffMeshLink);
            OffMeshLinkData data = agent.currentOffMeshLinkData;
            s.Add("valid", data.valid);
            s.Add("activated", data.activated);
            s.Add("component", ReferenceEquals(data.offMeshLink, link));
            s.Add("occupied", link.occupied);
            s.Add("ends", link.startTransform.name + "->" + link.endTransform.name);
            link.costOverride = 3;
            s.Add("cost", link.costOverride);
            return s.ToString();
        }

        public static string LinkLayer(OffMeshLink link, int layer)
        {
            link.navMeshLayer = layer;
            return link.navMeshLayer.ToString(CultureInfo.InvariantCulture);
        }

        public static string Obstacle(NavMeshObstacle obstacle)
        {
            Seen s = new Seen();
            s.Add("radius", obstacle.radius);
            obstacle.height = 3.5f;
            s.Add("height", obstacle.height);
            obstacle.radius = 0;
            s.Add("zeroRadiusStaysPositive", obstacle.radius > 0 && obstacle.radius < 0.0001f);
            obstacle.radius = 0.5f;
            obstacle.velocity = new Vector3(1, 2, 3);
            s.Add("velocity", obstacle.velocity);
            obstacle.carvingMoveThreshold = -0.5f;
            s.Add("threshold", obstacle.carvingMoveThreshold);
            s.Add("carving", obstacle.carving);
            obstacle.carving = true;
            s.Add("carvingNow", obstacle.carving);
            obstacle.carving = false;
            return s.ToString();
        }

        public static string DestroyedObstacle(NavMeshObstacle obstacle)
        {
            return Seen.Raised(() => { float radius = obstacle.radius; });
        }

        public static string ObstacleHeightFromOtherThread(NavMeshObstacle obstacle)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Seen.Raised(() => { float height = obstacle.height; }); });
            thread.Start();
            thread.Join();
            return result;
        }
    }
}
