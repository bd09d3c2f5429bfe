// Script code for Rigidbody and ConstantForce: sweeps and members of a destroyed body, the
// constraint bits, waking by force, the inertia tensor, the collision detection mode, force modes,
// the constant force's vectors, and the three ways a script takes away what a body rests on.
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class RigidbodyCases
    {
        public static string OnDestroyedBody(Rigidbody body)
        {
            Results r = new Results();
            bool swept = true;
            r.Add("sweepZero", Results.Caught(() => { RaycastHit hit; swept = body.SweepTest(Vector3.zero, out hit); }));
            r.Add("swept", swept);
            r.Raises("sweepAhead", () => { RaycastHit hit; body.SweepTest(Vector3.forward, out hit); });
            int count = -1;
            r.Add("sweepAllZero", Results.Caught(() => count = body.SweepTestAll(Vector3.zero).Length));
            r.Add("count", count);
            r.Raises("sweepAllAhead", () => body.SweepTestAll(Vector3.forward));
            r.Raises("velocity", () => body.velocity = new Vector3(1, 0, 0));
            r.Raises("addForce", () => body.AddForce(new Vector3(1, 0, 0)));
            return r.ToString();
        }

        public static string Constraints(Rigidbody body)
        {
            Results r = new Results();
            body.constraints = (RigidbodyConstraints)126;
            r.Add("freezeRotation", body.freezeRotation);
            body.freezeRotation = false;
            r.Add("afterRelease", (int)body.constraints);
            body.constraints = (RigidbodyConstraints)255;
            r.Add("all", (int)body.constraints);
            return r.ToString();
        }

        public static string WakeByForce(Rigidbody body)
        {
            Results r = new Results();
            r.Add("before", body.IsSleeping());
            body.AddForce(new Vector3(0, 0, 1));
            r.Add("after", body.IsSleeping());
            return r.ToString();
        }

        public static string SetInertiaTensor(Rigidbody body, Vector3 tensor)
        {
            body.inertiaTensor = tensor;
            return Results.Show(body.inertiaTensor);
        }

        public static string SetCollisionDetectionMode(Rigidbody body, int mode)
        {
            body.collisionDetectionMode = (CollisionDetectionMode)mode;
            return Results.Show((int)body.collisionDetectionMode);
        }

        public static string AddForce(Rigidbody body, Vector3 force, int mode)
        {
            return Results.Caught(() => body.AddForce(force, (ForceMode)mode));
        }

        // 0: Destroy, 1: SetActive(false), 2: its collider disabled.
        public static string TakeAway(GameObject support, int how)
        {
            if (how == 0)
                Object.Destroy(support);
            else if (how == 1)
                support.SetActive(false);
            else
                support.GetComponent<Collider>().enabled = false;
            return Results.Show(how);
        }

        public static string SetForces(ConstantForce constant, Vector3 force)
        {
            constant.force = force;
            constant.relativeForce = force;
            constant.torque = Vector3.zero;
            constant.relativeTorque = Vector3.zero;
            return Results.Show(constant.force) + " " + Results.Show(constant.relativeForce);
        }
    }
}
