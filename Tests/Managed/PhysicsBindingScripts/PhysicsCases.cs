// Script code for the Physics class: the gravity from another thread, the world's settings, the
// layer pairs, queries along directions of every length and ignored collider pairs.
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class PhysicsCases
    {
        public static string GravityFromOtherThread()
        {
            Results r = new Results();
            r.Add("set", Results.CaughtOnOtherThread(() => Physics.gravity = new Vector3(1, 2, 3)));
            Vector3 read = Vector3.zero;
            r.Add("get", Results.CaughtOnOtherThread(() => read = Physics.gravity));
            r.Add("read", read);
            r.Add("after", Physics.gravity);
            return r.ToString();
        }

        public static string Settings()
        {
            Results r = new Results();
            Physics.penetrationPenaltyForce = 5;
            r.Add("penaltyForce", Physics.penetrationPenaltyForce);
            Physics.solverIterationCount = 0;
            r.Add("iterations0", Physics.solverIterationCount);
            Physics.solverIterationCount = 500;
            r.Add("iterations500", Physics.solverIterationCount);
            Physics.sleepVelocity = 0.5f;
            r.Add("sleepVelocity", Physics.sleepVelocity);
            Physics.bounceThreshold = 2;
            r.Add("bounceThreshold", Physics.bounceThreshold);
            return r.ToString();
        }

        public static string LayersOutOfRange()
        {
            Results r = new Results();
            r.Raises("ignore", () => Physics.IgnoreLayerCollision(3, 40, true));
            r.Add("get", Physics.GetIgnoreLayerCollision(3, 40));
            return r.ToString();
        }

        // A box straight ahead of the origin along z; a zero direction queries nothing and clears
        // the collider a record held.
        public static string ZeroDirections()
        {
            Results r = new Results();
            RaycastHit hit;
            r.Add("ahead", Physics.Raycast(Vector3.zero, Vector3.forward, out hit));
            r.Add("aheadCollider", hit.collider);
            r.Add("raycast", Physics.Raycast(Vector3.zero, Vector3.zero, out hit, 100));
            r.Add("raycastCollider", hit.collider);
            Physics.Raycast(Vector3.zero, Vector3.forward, out hit);
            r.Add("capsuleCast", Physics.CapsuleCast(Vector3.zero, Vector3.up, 0.25f, Vector3.zero, out hit, 100));
            r.Add("capsuleCastCollider", hit.collider);
            r.Add("test", Physics.Raycast(Vector3.zero, Vector3.zero, 100));
            r.Add("belowEpsilon", Physics.Raycast(Vector3.zero, new Vector3(0, 0, 0.000009f), 100));
            RaycastHit[] all = Physics.RaycastAll(Vector3.zero, Vector3.zero, 100);
            r.Add("raycastAll", all.GetType().Name + " " + all.Length);
            r.Add("capsuleCastAll", Physics.CapsuleCastAll(Vector3.zero, Vector3.up, 0.25f, Vector3.zero, 100).Length);
            return r.ToString();
        }

        // The same box: a long direction is made unit length, distances along it.
        public static string LongDirection()
        {
            Results r = new Results();
            RaycastHit unit;
            RaycastHit longer;
            r.Add("unit", Physics.Raycast(Vector3.zero, new Vector3(0, 0, 1), out unit, 10));
            r.Add("long", Physics.Raycast(Vector3.zero, new Vector3(0, 0, 5), out longer, 10));
            r.Add("distance", longer.distance);
            r.Add("point", longer.point);
            r.Add("normal", longer.normal);
            r.Add("sameAsUnit", unit.distance == longer.distance && unit.point == longer.point && unit.normal == longer.normal);
            r.Add("shortOfIt", Physics.Raycast(Vector3.zero, new Vector3(0, 0, 5), 4));
            r.Add("capsuleDistance", Physics.CapsuleCast(Vector3.zero, Vector3.zero, 0.5f, new Vector3(0, 0, 5), out longer, 10) ? longer.distance : -1);
            RaycastHit[] all = Physics.RaycastAll(Vector3.zero, new Vector3(0, 0, 5), 10);
            r.Add("allDistance", all.Length == 1 ? all[0].distance : -1);
            r.Add("collider", unit.collider);
            r.Add("oneWrapper", ReferenceEquals(unit.collider, longer.collider) && ReferenceEquals(all[0].collider, unit.collider));
            return r.ToString();
        }

        public static string Overlaps(Vector3 nowhere, Vector3 somewhere)
        {
            Results r = new Results();
            Collider[] none = Physics.OverlapSphere(nowhere, 1);
            r.Add("none", none.GetType().Name + " " + none.Length);
            Collider[] found = Physics.OverlapSphere(somewhere, 1);
            r.Add("found", found.Length == 1 ? Results.Show(found[0]) : found.Length.ToString());
            r.Add("checkNowhere", Physics.CheckSphere(nowhere, 1));
            r.Add("checkSomewhere", Physics.CheckSphere(somewhere, 1));
            r.Add("checkCapsule", Physics.CheckCapsule(somewhere - Vector3.up, somewhere + Vector3.up, 0.25f));
            return r.ToString();
        }

        public static string IgnoreCollision(Collider first, Collider second, bool ignore)
        {
            return Results.Caught(() => Physics.IgnoreCollision(first, second, ignore));
        }
    }
}
