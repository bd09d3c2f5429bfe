// The benchmark's script side: every particle of an emitter read out and written back.
using KorvaEngine;

namespace RenderingBindingScripts
{
    public static class ParticleLoops
    {
        public static int GetParticles(ParticleEmitter emitter)
        {
            return emitter.particles.Length;
        }

        public static void SetParticles(ParticleEmitter emitter, Particle[] particles)
        {
            emitter.particles = particles;
        }
    }
}
