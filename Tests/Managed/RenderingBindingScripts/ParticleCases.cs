// Script code that exercises KorvaEngine.ParticleEmitter, ParticleAnimator and ParticleRenderer
// on emitters the test builds: the particle records in both directions, the caps, explicit
// emission and stepping, the setters' rules, the animator's and renderer's array checks, and
// every member on a destroyed component.
using System;
using System.Reflection;
using KorvaEngine;

namespace RenderingBindingScripts
{
    public static class ParticleCases
    {
        static Particle Record(float energy, float x)
        {
            Particle p = new Particle();
            p.position = new Vector3(x, 0, 0);
            p.energy = energy;
            p.size = 1;
            p.color = Color.white;
            return p;
        }

        public static string Records(ParticleEmitter emitter)
        {
            Results r = new Results();
            emitter.particles = new Particle[] { Record(1, 1), Record(0, 2), Record(2, 3) };
            Particle[] kept = emitter.particles;
            r.Add("kept", emitter.particleCount + ":" + Results.Show(kept[0].position.x) + "," + Results.Show(kept[1].position.x));

            Particle turned = Record(3, 0);
            turned.rotation = 90;
            turned.angularVelocity = -45;
            turned.startEnergy = 1;
            turned.color = new Color(1.2f, 0.5f, -1, float.NaN);
            emitter.particles = new Particle[] { turned };
            Particle back = emitter.particles[0];
            r.Add("rotation", Math.Abs(back.rotation - 90) < 1e-4f);
            r.Add("angularVelocity", Math.Abs(back.angularVelocity + 45) < 1e-4f);
            r.Add("startEnergy", back.startEnergy >= back.energy);
            r.Add("color", back.color);

            Particle[] many = new Particle[20000];
            for (int i = 0; i < many.Length; ++i)
                many[i] = Record(1, i);
            emitter.particles = many;
            r.Add("capped", emitter.particleCount);

            emitter.particles = null;
            r.Add("null", emitter.particleCount + ":" + emitter.particles.Length);
            return r.ToString();
        }

        public static string Emission(ParticleEmitter emitter)
        {
            Results r = new Results();
            emitter.ClearParticles();
            emitter.Emit(new Vector3(1, 2, 3), Vector3.up, 0.5f, 2, new Color(1, 0, 0, float.NaN), 90, 180);
            Particle one = emitter.particles[0];
            r.Add("emitted", emitter.particleCount + ":" + Results.Show(one.position) + Results.Show(one.color) + ":" + Results.Show(Mathf.Round(one.rotation)) + "," + Results.Show(Mathf.Round(one.angularVelocity)));

            Particle[] full = new Particle[16250];
            for (int i = 0; i < full.Length; ++i)
                full[i] = Record(5, 0);
            emitter.particles = full;
            emitter.Emit(Vector3.zero, Vector3.zero, 1, 1, Color.white);
            r.Add("full", emitter.particleCount);

            emitter.ClearParticles();
            emitter.Emit(0);
            r.Add("emitZero", emitter.particleCount);
            emitter.minEnergy = 5;
            emitter.maxEnergy = 5;
            emitter.Emit(3);
            r.Add("emitThree", emitter.particleCount);
            emitter.ClearParticles();
            r.Add("cleared", emitter.particleCount);
            return r.ToString();
        }

        public static void EmitCount(ParticleEmitter emitter, int count)
        {
            emitter.Emit(count);
        }

        public static void EmitRedAndStep(ParticleEmitter emitter, Vector3 position)
        {
            emitter.Emit(position, Vector3.zero, 0.8f, 100, Color.red);
            emitter.Simulate(0.0001f);
        }

        // A step of the emitter with one particle set up; its energy as it reads after the step.
        public static string Step(ParticleEmitter emitter, float deltaTime)
        {
            emitter.emit = false;
            emitter.particles = new Particle[] { Record(2, 0) };
            emitter.Simulate(deltaTime);
            Particle[] after = emitter.particles;
            return after.Length + ":" + Results.Show(after.Length > 0 ? after[0].energy : -1) + ":" + Results.Show(after.Length > 0 ? after[0].position : Vector3.zero);
        }

        public static string Settings(ParticleEmitter emitter)
        {
            Results r = new Results();
            emitter.minSize = -1;
            emitter.maxSize = -2;
            emitter.minEnergy = -1;
            emitter.maxEnergy = 7;
            emitter.minEmission = 50;
            emitter.maxEmission = -3;
            emitter.emitterVelocityScale = -0.5f;
            emitter.angularVelocity = -90;
            emitter.rndAngularVelocity = -4;
            emitter.worldVelocity = new Vector3(1, -2, 3);
            emitter.localVelocity = new Vector3(-1, 0, 0);
            emitter.rndVelocity = new Vector3(0, 0, -7);
            emitter.useWorldSpace = false;
            emitter.rndRotation = true;
            r.Add("sizes", Results.Show(emitter.minSize) + "," + Results.Show(emitter.maxSize))
                .Add("energies", Results.Show(emitter.minEnergy) + "," + Results.Show(emitter.maxEnergy))
                .Add("emission", Results.Show(emitter.minEmission) + "," + Results.Show(emitter.maxEmission))
                .Add("velocityScale", emitter.emitterVelocityScale)
                .Add("angular", Results.Show(emitter.angularVelocity) + "," + Results.Show(emitter.rndAngularVelocity))
                .Add("velocities", Results.Show(emitter.worldVelocity) + Results.Show(emitter.localVelocity) + Results.Show(emitter.rndVelocity))
                .Add("flags", Results.Show(emitter.useWorldSpace) + "," + Results.Show(emitter.rndRotation));
            emitter.enabled = false;
            r.Add("enabled", emitter.enabled);
            emitter.enabled = true;
            emitter.emit = false;
            r.Add("emit", emitter.emit);
            return r.ToString();
        }

        public static string Animator(ParticleAnimator animator)
        {
            Results r = new Results();
            animator.doesAnimateColor = false;
            animator.worldRotationAxis = new Vector3(0, 1, 0);
            animator.localRotationAxis = new Vector3(1, 0, 0);
            animator.sizeGrow = -0.5f;
            animator.rndForce = new Vector3(2, 2, 2);
            animator.force = new Vector3(0, -9, 0);
            animator.damping = -3;
            animator.autodestruct = true;
            r.Add("plain", Results.Show(animator.doesAnimateColor) + "," + Results.Show(animator.worldRotationAxis) + Results.Show(animator.localRotationAxis) + "," + Results.Show(animator.sizeGrow)
                + "," + Results.Show(animator.rndForce) + Results.Show(animator.force) + "," + Results.Show(animator.damping) + "," + Results.Show(animator.autodestruct));
            animator.colorAnimation = new Color[] { Color.red, Color.green, Color.blue, new Color(0.5f, 1.5f, -1, 0), Color.white };
            r.Add("colors", animator.colorAnimation);
            Color[] before = animator.colorAnimation;
            r.Raises("four", () => animator.colorAnimation = new Color[4]);
            r.Raises("null", () => animator.colorAnimation = null);
            r.Add("unchanged", Results.Same(before, animator.colorAnimation));
            return r.ToString();
        }

        public static string Renderer(ParticleRenderer renderer)
        {
            Results r = new Results();
            renderer.particleRenderMode = ParticleRenderMode.Stretch;
            renderer.lengthScale = -2;
            renderer.velocityScale = 0.25f;
            renderer.cameraVelocityScale = 3;
            renderer.maxParticleSize = 0.1f;
            r.Add("plain", (int)renderer.particleRenderMode + "," + Results.Show(renderer.lengthScale) + "," + Results.Show(renderer.velocityScale) + "," + Results.Show(renderer.cameraVelocityScale) + "," + Results.Show(renderer.maxParticleSize));
            renderer.uvAnimationXTile = 0;
            renderer.uvAnimationYTile = 2;
            renderer.uvAnimationCycles = -2;
            r.Add("tiles", renderer.uvAnimationXTile + "," + renderer.uvAnimationYTile + "," + Results.Show(renderer.uvAnimationCycles));
            Rect[] set = { new Rect(0, 0, 0.5f, 0.5f), new Rect(0.5f, 0.25f, 0.25f, 0.75f), new Rect(0.1f, 0.2f, 0.3f, 0.4f) };
            renderer.uvTiles = set;
            Rect[] got = renderer.uvTiles;
            got[0] = new Rect(9, 9, 9, 9);
            r.Add("copy", Results.Same(set, renderer.uvTiles) + ",tiles " + renderer.uvAnimationXTile + "x" + renderer.uvAnimationYTile);
            r.Raises("null", () => renderer.uvTiles = null);
            r.Add("afterNull", renderer.uvTiles.Length);
            renderer.uvAnimationXTile = 2;
            r.Add("generated", renderer.uvTiles);
            renderer.uvTiles = new Rect[0];
            r.Add("empty", renderer.uvTiles.Length);
            return r.ToString();
        }

        // Null for an array argument raises before the component is looked at.
        public static string NullArraysOnMissing(ParticleAnimator animator, ParticleRenderer renderer)
        {
            return new Results()
                .Raises("colors", () => animator.colorAnimation = null)
                .Raises("frames", () => renderer.uvTiles = null)
                .ToString();
        }

        static object ArgumentFor(Type type)
        {
            if (type.IsByRef)
                type = type.GetElementType();
            if (type == typeof(Color[]))
                return new Color[5];
            if (type == typeof(Rect[]))
                return new Rect[1];
            if (type == typeof(Particle[]))
                return new Particle[1];
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        // Every internal call on components whose engine objects are gone: "<calls> called" and
        // those that answered otherwise than with an empty NullReferenceException.
        public static string EveryMemberOnDestroyed(ParticleEmitter emitter, ParticleAnimator animator, ParticleRenderer renderer)
        {
            int called = 0;
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            foreach (Component target in new Component[] { emitter, animator, renderer })
            {
                foreach (MethodInfo method in target.GetType().GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                        continue;
                    ParameterInfo[] parameters = method.GetParameters();
                    object[] arguments = new object[parameters.Length];
                    for (int i = 0; i < parameters.Length; ++i)
                        arguments[i] = parameters[i].ParameterType == typeof(ParticleEmitter) ? target : ArgumentFor(parameters[i].ParameterType);
                    string outcome;
                    try
                    {
                        method.Invoke(method.IsStatic ? null : target, arguments);
                        outcome = "none";
                    }
                    catch (TargetInvocationException e)
                    {
                        outcome = e.InnerException.GetType().FullName + "(" + e.InnerException.Message + ")";
                    }
                    ++called;
                    if (outcome != "System.NullReferenceException()")
                        wrong.Add(target.GetType().Name + "." + method.Name + " " + outcome);
                }
            }
            return called + " called" + (wrong.Count > 0 ? "; " + string.Join("; ", wrong.ToArray()) : "");
        }
    }
}
