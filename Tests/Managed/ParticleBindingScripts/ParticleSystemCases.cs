// Script code for ParticleSystem and ParticleSystemRenderer: the thread check, colours, particle
// arrays, simulation space, collision events, the renderer's mesh and the records' layouts.
using System;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace ParticleBindingScripts
{
    public static class ParticleSystemCases
    {
        public static string FromAWorker(ParticleSystem system)
        {
            Results r = new Results();
            system.startDelay = 1.5f;
            r.Add("set", Results.CaughtOnOtherThread(() => system.startDelay = 5.0f));
            r.Add("delay", system.startDelay);
            return r.ToString();
        }

        public static string StartColor(ParticleSystem system)
        {
            system.startColor = new Color(2.0f, -1.0f, 0.5f, 1.0f);
            Color c = system.startColor;
            return new Results().Add("r", c.r).Add("g", c.g).Add("b128", c.b == 128.0f / 255.0f).Add("a", c.a).ToString();
        }

        public static string ParticleArrays(ParticleSystem system)
        {
            Results r = new Results();
            ParticleSystem.Particle[] three = new ParticleSystem.Particle[3];
            for (int i = 0; i < 3; ++i)
            {
                three[i].position = new Vector3(i, 0, 0);
                three[i].lifetime = three[i].startLifetime = 10.0f;
                three[i].size = 1.0f;
            }
            system.SetParticles(three, -1);
            r.Add("whole", system.particleCount);
            system.SetParticles(three, 99);
            r.Add("oversize", system.particleCount);
            ParticleSystem.Particle[] ten = new ParticleSystem.Particle[10];
            for (int i = 0; i < 10; ++i)
                ten[i].size = 7.0f;
            r.Add("got", system.GetParticles(ten));
            r.Add("second", ten[1].position);
            r.Add("untouched", ten[3].size == 7.0f && ten[9].size == 7.0f);
            r.Add("null", system.GetParticles(null));
            system.SetParticles(three, 0);
            r.Add("none", system.particleCount);
            return r.ToString();
        }

        public static string SimulationSpace(ParticleSystem system)
        {
            Results r = new Results();
            system.simulationSpace = ParticleSystemSimulationSpace.Local;
            r.Add("local", (int)system.simulationSpace);
            system.simulationSpace = ParticleSystemSimulationSpace.World;
            r.Add("world", (int)system.simulationSpace);
            system.simulationSpace = ParticleSystemSimulationSpace.Local;
            system.simulationSpace = (ParticleSystemSimulationSpace)2;
            r.Add("two", (int)system.simulationSpace);
            return r.ToString();
        }

        public static string CollisionEvents(ParticleSystem system, GameObject other)
        {
            Results r = new Results();
            r.Add("nullGameObject", Results.Caught(() => system.GetCollisionEvents(null, new ParticleCollisionEvent[4])));
            r.Add("nullArray", system.GetCollisionEvents(other, null));
            ParticleCollisionEvent[] one = new ParticleCollisionEvent[1];
            r.Add("short", system.GetCollisionEvents(other, one));
            r.Add("point", one[0].intersection);
            r.Add("safeSize", system.safeCollisionEventSize);
            r.Add("noCollider", new ParticleCollisionEvent().collider);
            return r.ToString();
        }

        public static string Mesh(ParticleSystemRenderer renderer)
        {
            Results r = new Results();
            r.Add("before", renderer.mesh);
            renderer.mesh = null;
            r.Add("after", renderer.mesh);
            renderer.maxParticleSize = -1.0f;
            r.Add("maxSize", renderer.maxParticleSize);
            return r.ToString();
        }

        public static string ReadCollisionEventSize(ParticleSystem system) { return new Results().Add("size", system.safeCollisionEventSize).ToString(); }
        public static string ReadCollisionEvents(ParticleSystem system, GameObject other) { return new Results().Add("events", system.GetCollisionEvents(other, new ParticleCollisionEvent[2])).ToString(); }
        public static string ReadLengthScale(ParticleSystemRenderer renderer) { return new Results().Add("lengthScale", renderer.lengthScale).ToString(); }
        public static string ReadParticleCount(ParticleSystem system) { return new Results().Add("count", system.particleCount).ToString(); }

        public static string Layouts()
        {
            Results r = new Results();
            r.Add("particle", Marshal.SizeOf(typeof(ParticleSystem.Particle)));
            string[] particleFields = { "m_Position", "m_Velocity", "m_AnimatedVelocity", "m_AxisOfRotation", "m_Rotation", "m_AngularVelocity", "m_Size", "m_Color", "m_RandomSeed", "m_Lifetime", "m_StartLifetime", "m_EmitAccumulator0", "m_EmitAccumulator1" };
            string offsets = "";
            foreach (string field in particleFields)
                offsets += Marshal.OffsetOf(typeof(ParticleSystem.Particle), field).ToInt32() + " ";
            r.Add("particleOffsets", offsets.Trim());
            r.Add("event", Marshal.SizeOf(typeof(ParticleCollisionEvent)));
            string[] eventFields = { "m_Intersection", "m_Normal", "m_Velocity", "m_ColliderInstanceID" };
            offsets = "";
            foreach (string field in eventFields)
                offsets += Marshal.OffsetOf(typeof(ParticleCollisionEvent), field).ToInt32() + " ";
            r.Add("eventOffsets", offsets.Trim());
            return r.ToString();
        }
    }
}
