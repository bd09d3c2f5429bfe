// Script code for the 2D physics script API as games call it: the settings across threads, the
// query forms (first result, new array, the caller's array), the members of a destroyed rigid
// body, the colliders' points and paths, primitives, and materials made from script. Each case
// returns what it saw as "name=value" items separated by ';'.
using System;
using System.Collections.Generic;
using System.Globalization;
using TestScriptsShared;
using KorvaEngine;

namespace Physics2DBindingScripts
{
    public class Seen : ResultLine<Seen>
    {
        public Seen() : base(Text, Raised)
        {
        }

        // What the action raises, as the exception's class and message.
        public static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        public static string RaisedOnOtherThread(Action action)
        {
            return TestScriptsShared.Raised.OnOtherThread(Raised, action);
        }

        public static string Text(object value)
        {
            if (value is float)
            {
                // Rounding noise around zero reads as zero, never as "-0".
                float number = (float)value;
                return (Math.Abs(number) < 0.00001f ? 0.0f : number).ToString("0.####", CultureInfo.InvariantCulture);
            }
            Vector2[] points = value as Vector2[];
            if (points != null)
                return ValueText.Items(points, Text, " ");
            return ValueText.Truth(value) ?? ValueText.OfVector2(value, Text) ?? ValueText.OfEngineObject(value) ?? Convert.ToString(value, CultureInfo.InvariantCulture);
        }

        public static string Hits(RaycastHit2D[] hits, int count)
        {
            string[] shown = new string[count];
            for (int i = 0; i < count; ++i)
                shown[i] = Text(hits[i].collider) + "@" + Text(hits[i].fraction);
            return string.Join(",", shown);
        }

        // By name: colliders at one depth come in no particular order.
        public static string Colliders(Collider2D[] colliders, int count)
        {
            string[] shown = new string[count];
            for (int i = 0; i < count; ++i)
                shown[i] = Text(colliders[i]);
            Array.Sort(shown, string.CompareOrdinal);
            return string.Join(",", shown);
        }
    }

    public static class Physics2DCases
    {
        public static string IterationsFromOtherThread()
        {
            Seen s = new Seen();
            int read = -1;
            s.Add("get", Seen.RaisedOnOtherThread(() => read = Physics2D.velocityIterations));
            s.Add("read", read);
            s.Add("set", Seen.RaisedOnOtherThread(() => Physics2D.velocityIterations = 20));
            s.Add("after", Physics2D.velocityIterations);
            Physics2D.positionIterations = 0;
            s.Add("positionIterations", Physics2D.positionIterations);
            Physics2D.gravity = new Vector2(1, -2);
            s.Add("gravity", Physics2D.gravity);
            Physics2D.IgnoreLayerCollision(3, 4);
            s.Add("ignored", Physics2D.GetIgnoreLayerCollision(4, 3));
            return s.ToString();
        }

        // Three boxes along +x at fractions 0.15, 0.35 and 0.55 of a ray of 10; the collector runs
        // before the results are read, so references stored wrongly would not survive it.
        public static string QueryForms()
        {
            Seen s = new Seen();
            RaycastHit2D[] two = new RaycastHit2D[2];
            int count = Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, two, 10);
            RaycastHit2D[] lines = new RaycastHit2D[8];
            int lineCount = Physics2D.LinecastNonAlloc(Vector2.zero, new Vector2(10, 0), lines);
            Collider2D[] overlaps = new Collider2D[4];
            int overlapCount = Physics2D.OverlapAreaNonAlloc(new Vector2(0, -1), new Vector2(10, 1), overlaps);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            s.Add("nonAlloc", count + ":" + Seen.Hits(two, count));
            s.Add("lines", lineCount + ":" + Seen.Hits(lines, lineCount));
            s.Add("overlaps", overlapCount);
            s.Add("overlapsFilled", overlaps[0] != null && overlaps[1] != null && overlaps[2] != null && overlaps[3] == null);
            s.Add("empty", Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, new RaycastHit2D[0], 10));
            s.Add("null", Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, null, 10));
            s.Add("emptyOverlap", Physics2D.OverlapPointNonAlloc(new Vector2(2, 0), new Collider2D[0]));

            RaycastHit2D first = Physics2D.Raycast(Vector2.zero, Vector2.right, 10);
            s.Add("first", Seen.Text(first.collider) + "@" + Seen.Text(first.fraction));
            s.Add("firstIsTrue", (bool)first);
            RaycastHit2D infinite = Physics2D.Raycast(Vector2.zero, Vector2.right);
            s.Add("distance", infinite.fraction);
            RaycastHit2D miss = Physics2D.Raycast(Vector2.zero, Vector2.up, 10);
            s.Add("miss", Seen.Text(miss.collider) + "@" + Seen.Text(miss.fraction));
            s.Add("missIsTrue", (bool)miss);
            RaycastHit2D[] all = Physics2D.RaycastAll(Vector2.zero, Vector2.right, 10);
            s.Add("all", all.Length + ":" + Seen.Hits(all, all.Length));
            RaycastHit2D[] none = Physics2D.LinecastAll(Vector2.zero, new Vector2(0, 5));
            s.Add("noneAll", none.GetType().Name + " " + none.Length);
            s.Add("line", Seen.Text(Physics2D.Linecast(new Vector2(10, 0), Vector2.zero).collider));
            s.Add("point", Seen.Text(Physics2D.OverlapPoint(new Vector2(4, 0))));
            s.Add("circle", Seen.Text(Physics2D.OverlapCircle(new Vector2(6, 1), 0.6f)));
            Collider2D[] area = Physics2D.OverlapAreaAll(new Vector2(1, -1), new Vector2(5, 1));
            s.Add("area", Seen.Colliders(area, area.Length));

            // A camera ray down +z through the box at x = 4.
            Ray ray = new Ray(new Vector3(4, 0, -10), Vector3.forward);
            RaycastHit2D meeting = Physics2D.GetRayIntersection(ray);
            s.Add("ray", Seen.Text(meeting.collider) + "@" + Seen.Text(meeting.fraction));
            s.Add("rayAll", Physics2D.GetRayIntersectionAll(ray).Length);
            RaycastHit2D[] one = new RaycastHit2D[1];
            s.Add("rayNonAlloc", Physics2D.GetRayIntersectionNonAlloc(ray, one, 20) + ":" + Seen.Hits(one, 1));
            return s.ToString();
        }

        public static string NothingToOverlap()
        {
            Seen s = new Seen();
            Collider2D[] points = Physics2D.OverlapPointAll(new Vector2(100, 100));
            s.Add("points", points == null ? "null" : points.GetType().Name + " " + points.Length);
            Collider2D[] circles = Physics2D.OverlapCircleAll(new Vector2(100, 100), 1);
            s.Add("circles", circles == null ? "null" : circles.GetType().Name + " " + circles.Length);
            s.Add("point", Seen.Text(Physics2D.OverlapPoint(new Vector2(100, 100))));
            return s.ToString();
        }

        public static string OnBodyWithoutBody(Rigidbody2D body)
        {
            Seen s = new Seen();
            s.Add("awake", body.IsAwake());
            s.Add("sleeping", body.IsSleeping());
            s.Add("velocity", body.velocity);
            return s.ToString();
        }

        // Every member of a body whose object is gone raises the null-reference exception.
        public static string OnDestroyedBody(Rigidbody2D body)
        {
            Action[] members = {
                () => { Vector2 v = body.velocity; }, () => body.velocity = Vector2.one,
                () => { float f = body.angularVelocity; }, () => body.angularVelocity = 1,
                () => { float f = body.drag; }, () => body.drag = 1,
                () => { float f = body.angularDrag; }, () => body.angularDrag = 1,
                () => { float f = body.gravityScale; }, () => body.gravityScale = 1,
                () => { bool b = body.isKinematic; }, () => body.isKinematic = true,
                () => { bool b = body.fixedAngle; }, () => body.fixedAngle = true,
                () => body.IsSleeping(), () => body.IsAwake(), () => body.Sleep(), () => body.WakeUp(),
                () => { RigidbodyInterpolation2D i = body.interpolation; }, () => body.interpolation = RigidbodyInterpolation2D.Interpolate,
                () => { RigidbodySleepMode2D m = body.sleepMode; }, () => body.sleepMode = RigidbodySleepMode2D.NeverSleep,
                () => { CollisionDetectionMode2D m = body.collisionDetectionMode; }, () => body.collisionDetectionMode = CollisionDetectionMode2D.Continuous,
                () => { float f = body.mass; }, () => body.mass = 2,
                () => body.AddForce(Vector2.one), () => body.AddTorque(1), () => body.AddForceAtPosition(Vector2.one, Vector2.zero),
            };
            int raised = 0;
            List<string> others = new List<string>();
            for (int i = 0; i < members.Length; ++i)
            {
                string outcome = Seen.Raised(members[i]);
                if (outcome.StartsWith("System.NullReferenceException", StringComparison.Ordinal))
                    ++raised;
                else
                    others.Add(i + ": " + outcome);
            }
            return raised + " of " + members.Length + (others.Count == 0 ? "" : " " + string.Join(" ", others.ToArray()));
        }

        public static string BodyMembers(Rigidbody2D body)
        {
            Seen s = new Seen();
            body.velocity = new Vector2(1, 2);
            s.Add("velocity", body.velocity);
            body.angularVelocity = 90;
            s.Add("angularVelocity", body.angularVelocity);
            body.mass = 3;
            s.Add("mass", body.mass);
            body.isKinematic = true;
            s.Add("kinematic", body.isKinematic);
            body.interpolation = RigidbodyInterpolation2D.Extrapolate;
            s.Add("interpolation", body.interpolation);
            body.collisionDetectionMode = CollisionDetectionMode2D.Continuous;
            s.Add("continuous", body.collisionDetectionMode);
            body.Sleep();
            s.Add("asleep", body.IsSleeping());
            body.WakeUp();
            s.Add("woken", body.IsAwake());
            return s.ToString();
        }

        public static string EdgePoints(EdgeCollider2D edge)
        {
            Seen s = new Seen();
            edge.points = new Vector2[] { new Vector2(0, 0), new Vector2(1, 1), new Vector2(2, 0) };
            s.Add("points", edge.points);
            s.Add("edgeCount", edge.edgeCount);
            s.Add("pointCount", edge.pointCount);
            s.Add("shapeCount", edge.shapeCount);
            edge.points = new Vector2[] { new Vector2(5, 5) };
            s.Add("afterOne", edge.points);
            edge.points = null;
            s.Add("afterNull", edge.pointCount);
            edge.Reset();
            s.Add("reset", edge.points);
            s.Add("shapesAfterReset", edge.shapeCount);
            return s.ToString();
        }

        public static string PolygonPaths(PolygonCollider2D polygon)
        {
            Seen s = new Seen();
            polygon.pathCount = 2;
            polygon.SetPath(1, new Vector2[] { new Vector2(5, 0), new Vector2(6, 0), new Vector2(5, 1) });
            s.Add("pathCount", polygon.pathCount);
            s.Add("total", polygon.GetTotalPointCount());
            s.Add("path1", polygon.GetPath(1));
            s.Add("atCount", Seen.Raised(() => polygon.GetPath(2)));
            s.Add("atMinusOne", Seen.Raised(() => polygon.GetPath(-1)));
            polygon.pathCount = 0;
            s.Add("points", polygon.points);
            s.Add("emptyShapes", polygon.shapeCount);
            polygon.SetPath(0, new Vector2[] { new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0) });
            s.Add("madePath", polygon.pathCount);
            s.Add("madeShapes", polygon.shapeCount);
            polygon.SetPath(3, new Vector2[] { new Vector2(0, 0) });
            s.Add("afterBadIndex", polygon.pathCount);
            polygon.pathCount = -3;
            s.Add("negative", polygon.pathCount);
            polygon.points = new Vector2[] { new Vector2(0, 0), new Vector2(2, 0), new Vector2(0, 2) };
            s.Add("fromPoints", polygon.pathCount + " " + polygon.shapeCount);
            return s.ToString();
        }

        public static string Primitives(PolygonCollider2D polygon)
        {
            Seen s = new Seen();
            polygon.CreatePrimitive(4, new Vector2(1, 2));
            s.Add("square", polygon.points);
            polygon.CreatePrimitive(2);
            polygon.CreatePrimitive(6, new Vector2(1, 0));
            polygon.CreatePrimitive(3, new Vector2(-1, 1));
            s.Add("unchanged", polygon.GetTotalPointCount());
            return s.ToString();
        }

        public static string ColliderMembers(BoxCollider2D box, CircleCollider2D circle)
        {
            Seen s = new Seen();
            s.Add("attached", box.attachedRigidbody);
            s.Add("static", circle.attachedRigidbody);
            box.size = new Vector2(0, 5);
            s.Add("size", box.size);
            box.center = new Vector2(0.5f, 0);
            s.Add("center", box.center);
            circle.radius = 0;
            s.Add("radius", circle.radius);
            circle.center = new Vector2(20, 0);
            s.Add("overlap", circle.OverlapPoint(new Vector2(20, 0)));
            circle.isTrigger = true;
            s.Add("trigger", circle.isTrigger);
            s.Add("shapes", box.shapeCount);
            box.enabled = false;
            s.Add("disabledShapes", box.shapeCount);
            return s.ToString();
        }

        public static string Materials(CircleCollider2D circle)
        {
            Seen s = new Seen();
            PhysicsMaterial2D fresh = new PhysicsMaterial2D();
            s.Add("friction", fresh.friction);
            s.Add("bounciness", fresh.bounciness);
            PhysicsMaterial2D named = new PhysicsMaterial2D("Ice");
            s.Add("name", named.name);
            named.friction = -1;
            named.bounciness = 1.5f;
            s.Add("clamped", named.friction + "," + named.bounciness);
            s.Add("before", circle.sharedMaterial);
            circle.sharedMaterial = named;
            s.Add("shared", circle.sharedMaterial);
            KorvaEngine.Object.DestroyImmediate(fresh);
            return s.ToString();
        }
    }
}
