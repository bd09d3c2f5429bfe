// Script code for the wheel and terrain colliders: the wheel's settings and kit-only values, its
// ground contact, the terrain data property, and the layout of the friction curve.
using System.Runtime.InteropServices;
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class WheelCases
    {
        public static string Settings(WheelCollider wheel)
        {
            wheel.radius = 0.35f;
            wheel.suspensionDistance = 0.2f;
            wheel.mass = 0.0f;
            JointSpring spring = new JointSpring();
            spring.spring = 3000.0f;
            spring.damper = 40.0f;
            wheel.suspensionSpring = spring;
            WheelFrictionCurve curve = new WheelFrictionCurve();
            curve.extremumSlip = 0.5f;
            curve.extremumValue = 6000.0f;
            curve.asymptoteSlip = 1.5f;
            curve.asymptoteValue = 3000.0f;
            curve.stiffness = 2.0f;
            wheel.sidewaysFriction = curve;
            wheel.center = new Vector3(0.0f, 0.5f, 0.0f);
            wheel.steerAngle = 30.0f;
            wheel.motorTorque = 12.0f;
            Results r = new Results();
            r.Add("radius", wheel.radius);
            r.Add("travel", wheel.suspensionDistance);
            r.Add("mass", wheel.mass);
            r.Add("spring", wheel.suspensionSpring.spring);
            r.Add("damper", wheel.suspensionSpring.damper);
            r.Add("sideways", wheel.sidewaysFriction.extremumValue);
            r.Add("stiffness", wheel.sidewaysFriction.stiffness);
            r.Add("forward", wheel.forwardFriction.extremumValue);
            r.Add("center", wheel.center);
            r.Add("steer", wheel.steerAngle);
            r.Add("motor", wheel.motorTorque);
            r.Add("brake", wheel.brakeTorque);
            return r.ToString();
        }

        public static string Ground(WheelCollider wheel)
        {
            WheelHit hit;
            bool grounded = wheel.GetGroundHit(out hit);
            Results r = new Results();
            r.Add("grounded", wheel.isGrounded);
            r.Add("hit", grounded);
            r.Add("collider", hit.collider);
            r.Add("pointY", hit.point.y);
            r.Add("normal", hit.normal);
            r.Add("forward", hit.forwardDir);
            r.Add("loaded", hit.force > 0.0f);
            r.Add("rpm", wheel.rpm);
            return r.ToString();
        }

        public static string TerrainDataOf(TerrainCollider terrain, TerrainData data)
        {
            Results r = new Results();
            r.Add("before", terrain.terrainData);
            terrain.terrainData = data;
            r.Add("set", terrain.terrainData);
            terrain.terrainData = null;
            r.Add("cleared", terrain.terrainData);
            return r.ToString();
        }

        public static string CurveLayout()
        {
            return Marshal.SizeOf(typeof(WheelFrictionCurve)) + "," + Marshal.OffsetOf(typeof(WheelFrictionCurve), "m_Stiffness").ToInt32();
        }
    }
}
