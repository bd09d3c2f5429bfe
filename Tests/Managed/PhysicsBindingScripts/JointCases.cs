// Script code for the joints: the connected body, hinge limits and state, the configurable joint's
// stored settings, destroyed joints, and the layouts of the joint value types.
using System;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class JointCases
    {
        public static string ConnectTo(Joint joint, Rigidbody body)
        {
            joint.connectedBody = body;
            return Results.Show(joint.connectedBody);
        }

        public static string ConnectedBody(Joint joint)
        {
            return Results.Show(joint.connectedBody);
        }

        public static string HingeState(HingeJoint hinge)
        {
            Results r = new Results();
            r.Add("velocity", hinge.velocity);
            r.Add("angle", hinge.angle);
            return r.ToString();
        }

        public static string SetLimits(HingeJoint hinge, float min, float max)
        {
            JointLimits limits = new JointLimits();
            limits.min = min;
            limits.minBounce = 0.25f;
            limits.minHardness = 0.5f;
            limits.max = max;
            limits.maxBounce = 0.75f;
            limits.maxHardness = 1.0f;
            hinge.limits = limits;
            JointLimits read = hinge.limits;
            return string.Join(",", new string[] { Results.Show(read.min), Results.Show(read.minBounce), Results.Show(read.minHardness),
                Results.Show(read.max), Results.Show(read.maxBounce), Results.Show(read.maxHardness) });
        }

        public static string Motions(ConfigurableJoint joint)
        {
            joint.xMotion = (ConfigurableJointMotion)7;
            joint.angularZMotion = ConfigurableJointMotion.Free;
            Results r = new Results();
            r.Add("x", (int)joint.xMotion);
            r.Add("angularZ", (int)joint.angularZMotion);
            return r.ToString();
        }

        public static string AngularXLimits(ConfigurableJoint joint)
        {
            SoftJointLimit low = new SoftJointLimit();
            low.limit = 40.0f;
            low.bounciness = 0.5f;
            SoftJointLimit high = new SoftJointLimit();
            high.limit = 10.0f;
            joint.lowAngularXLimit = low;
            joint.highAngularXLimit = high;
            Results r = new Results();
            r.Add("low", joint.lowAngularXLimit.limit);
            r.Add("lowBounciness", joint.lowAngularXLimit.bounciness);
            r.Add("high", joint.highAngularXLimit.limit);
            return r.ToString();
        }

        public static string SwapBodies(ConfigurableJoint joint)
        {
            joint.swapBodies = joint.swapBodies;
            return Results.Show(joint.swapBodies);
        }

        public static string TargetRotation(ConfigurableJoint joint, float x, float y, float z, float w)
        {
            joint.targetRotation = new Quaternion(x, y, z, w);
            Quaternion read = joint.targetRotation;
            return Results.Show(read.x) + "," + Results.Show(read.y) + "," + Results.Show(read.z) + "," + Results.Show(read.w);
        }

        public static string DestroyedJoint(HingeJoint hinge, ConfigurableJoint configurable, Joint joint)
        {
            Results r = new Results();
            r.Raises("useMotor", () => { hinge.useMotor = true; });
            r.Raises("limits", () => { JointLimits limits = hinge.limits; });
            r.Raises("xMotion", () => { configurable.xMotion = ConfigurableJointMotion.Free; });
            r.Raises("breakForce", () => { float force = joint.breakForce; });
            return r.ToString();
        }

        public static string FromOtherThread(HingeJoint hinge)
        {
            return Results.CaughtOnOtherThread(() => { hinge.useSpring = true; });
        }

        private static string Layout(Type type, params string[] fields)
        {
            string text = type.Name + ":" + Marshal.SizeOf(type);
            foreach (string field in fields)
                text += "," + field + "@" + Marshal.OffsetOf(type, field).ToInt32();
            return text;
        }

        public static string Layouts()
        {
            return string.Join(";", new string[] {
                Layout(typeof(JointMotor), "m_TargetVelocity", "m_Force", "m_FreeSpin"),
                Layout(typeof(JointSpring), "spring", "damper", "targetPosition"),
                Layout(typeof(JointLimits), "min", "minBounce", "minHardness", "max", "maxBounce", "maxHardness"),
                Layout(typeof(SoftJointLimit), "m_Limit", "m_Bounciness", "m_Spring", "m_Damper"),
                Layout(typeof(JointDrive), "m_Mode", "m_PositionSpring", "m_PositionDamper", "m_MaximumForce") });
        }
    }
}
