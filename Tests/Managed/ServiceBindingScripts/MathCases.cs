// Script code that the math binding tests call: the engine's math members and the gradient
// reached through the value types and Gradient the way game scripts reach them. Results come
// back flattened into float arrays.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class MathCases
    {
        static void Add(List<float> values, Vector3 v) { values.Add(v.x); values.Add(v.y); values.Add(v.z); }
        static void Add(List<float> values, Quaternion q) { values.Add(q.x); values.Add(q.y); values.Add(q.z); values.Add(q.w); }

        public static float[] VectorSlerpAtTwo(Vector3 a, Vector3 b)
        {
            var values = new List<float>();
            Add(values, Vector3.Slerp(a, b, 2.0f));
            return values.ToArray();
        }

        public static float[] QuaternionInterpolations(Quaternion a, Quaternion b, float t)
        {
            var values = new List<float>();
            Add(values, Quaternion.Slerp(a, b, t));
            Add(values, Quaternion.UnclampedSlerp(a, b, t));
            Add(values, Quaternion.Lerp(a, b, t));
            return values.ToArray();
        }

        public static float[] Inverse(Quaternion q)
        {
            var values = new List<float>();
            Add(values, Quaternion.Inverse(q));
            return values.ToArray();
        }

        public static float[] LookRotation(Vector3 forward, Vector3 up)
        {
            var values = new List<float>();
            Add(values, Quaternion.LookRotation(forward, up));
            return values.ToArray();
        }

        public static float[] FromToRotation(Vector3 from, Vector3 to)
        {
            var values = new List<float>();
            Add(values, Quaternion.FromToRotation(from, to));
            return values.ToArray();
        }

        public static float[] AngleAxis(float angle, Vector3 axis)
        {
            var values = new List<float>();
            Add(values, Quaternion.AngleAxis(angle, axis));
            Add(values, Quaternion.AxisAngle(axis, angle * Mathf.Deg2Rad));
            return values.ToArray();
        }

        // Angle in degrees, then the axis.
        public static float[] ToAngleAxis(Quaternion q)
        {
            float angle;
            Vector3 axis;
            q.ToAngleAxis(out angle, out axis);
            var values = new List<float>();
            values.Add(angle);
            Add(values, axis);
            return values.ToArray();
        }

        // Degrees in, the quaternion and the angles read back.
        public static float[] Euler(Vector3 degrees)
        {
            var values = new List<float>();
            Quaternion q = Quaternion.Euler(degrees);
            Add(values, q);
            Add(values, q.eulerAngles);
            return values.ToArray();
        }

        public static float[] EulerOf(Quaternion q)
        {
            var values = new List<float>();
            Add(values, q.eulerAngles);
            return values.ToArray();
        }

        public static float[] OrthoNormalize(Vector3 normal, Vector3 tangent, Vector3 binormal)
        {
            var values = new List<float>();
            Vector3 n = normal;
            Vector3 t = tangent;
            Vector3.OrthoNormalize(ref n, ref t);
            Add(values, n);
            Add(values, t);
            n = normal;
            t = tangent;
            Vector3 b = binormal;
            Vector3.OrthoNormalize(ref n, ref t, ref b);
            Add(values, n);
            Add(values, t);
            Add(values, b);
            return values.ToArray();
        }

        public static float[] RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude)
        {
            var values = new List<float>();
            Add(values, Vector3.RotateTowards(current, target, maxRadians, maxMagnitude));
            return values.ToArray();
        }

        static float[] Elements(Matrix4x4 m)
        {
            var values = new float[16];
            for (int i = 0; i < 16; ++i)
                values[i] = m[i];
            return values;
        }

        public static float[] MatrixInverse(Matrix4x4 m) { return Elements(m.inverse); }
        public static float[] Transpose(Matrix4x4 m) { return Elements(m.transpose); }
        public static float[] TRS(Vector3 position, Quaternion rotation, Vector3 scale) { return Elements(Matrix4x4.TRS(position, rotation, scale)); }
        public static float[] Ortho(float left, float right, float bottom, float top, float near, float far) { return Elements(Matrix4x4.Ortho(left, right, bottom, top, near, far)); }
        public static float[] Perspective(float fov, float aspect, float near, float far) { return Elements(Matrix4x4.Perspective(fov, aspect, near, far)); }

        // Element index and offset from the identity's.
        public static bool IsIdentityWithOffset(int index, float offset)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m[index] += offset;
            return m.isIdentity;
        }

        // Hit (1 or 0) and the entry distance.
        public static float[] IntersectRay(Vector3 center, Vector3 size, Vector3 origin, Vector3 direction)
        {
            Bounds bounds = new Bounds(center, size);
            float distance;
            bool hit = bounds.IntersectRay(new Ray(origin, direction), out distance);
            return new float[] { hit ? 1.0f : 0.0f, hit ? distance : 0.0f };
        }

        // Contains (1 or 0) and the squared distance.
        public static float[] ContainsAndSqrDistance(Vector3 center, Vector3 size, Vector3 point)
        {
            Bounds bounds = new Bounds(center, size);
            return new float[] { bounds.Contains(point) ? 1.0f : 0.0f, bounds.SqrDistance(point) };
        }

        // Closest, next and whether a power, for each value.
        public static int[] PowersOfTwo(int[] inputs)
        {
            var values = new List<int>();
            foreach (int v in inputs)
            {
                values.Add(Mathf.ClosestPowerOfTwo(v));
                values.Add(Mathf.NextPowerOfTwo(v));
                values.Add(Mathf.IsPowerOfTwo(v) ? 1 : 0);
            }
            return values.ToArray();
        }

        public static float[] ColorSpace(float v) { return new float[] { Mathf.GammaToLinearSpace(v), Mathf.LinearToGammaSpace(v) }; }

        public static float PerlinNoise(float x, float y) { return Mathf.PerlinNoise(x, y); }
    }

    // The value types' own script arithmetic over a table of inputs.
    public static class ValueTypeCases
    {
        public const int kInputsPerCase = 18;
        public const int kOutputsPerCase = 25;

        // Per case: quaternions a and b (unit), vector v, position p, scale s, t.
        public static float[] Evaluate(float[] inputs)
        {
            var values = new List<float>();
            for (int i = 0; i + kInputsPerCase <= inputs.Length; i += kInputsPerCase)
            {
                var a = new Quaternion(inputs[i], inputs[i + 1], inputs[i + 2], inputs[i + 3]);
                var b = new Quaternion(inputs[i + 4], inputs[i + 5], inputs[i + 6], inputs[i + 7]);
                var v = new Vector3(inputs[i + 8], inputs[i + 9], inputs[i + 10]);
                var p = new Vector3(inputs[i + 11], inputs[i + 12], inputs[i + 13]);
                var s = new Vector3(inputs[i + 14], inputs[i + 15], inputs[i + 16]);
                float t = inputs[i + 17];
                Quaternion ab = a * b;
                values.Add(ab.x); values.Add(ab.y); values.Add(ab.z); values.Add(ab.w);
                Vector3 av = a * v;
                values.Add(av.x); values.Add(av.y); values.Add(av.z);
                Matrix4x4 m = Matrix4x4.TRS(p, a, s);
                Vector3 mv = m.MultiplyPoint3x4(v);
                values.Add(mv.x); values.Add(mv.y); values.Add(mv.z);
                Vector3 chained = (m * Matrix4x4.TRS(v, b, Vector3.one)).MultiplyPoint(p);
                values.Add(chained.x); values.Add(chained.y); values.Add(chained.z);
                Vector3 back = m.inverse.MultiplyPoint3x4(mv);
                values.Add(back.x); values.Add(back.y); values.Add(back.z);
                Vector3 lerp = Vector3.Lerp(p, v, t);
                values.Add(lerp.x); values.Add(lerp.y); values.Add(lerp.z);
                Quaternion euler = Quaternion.Euler(p * 100.0f);
                values.Add(euler.x); values.Add(euler.y); values.Add(euler.z); values.Add(euler.w);
                values.Add(Quaternion.Angle(a, b));
                values.Add(Vector3.Angle(v, p));
            }
            return values.ToArray();
        }

        // A step from 0 to target: the position after each frame.
        public static float[] SmoothDampStep(float target, float smoothTime, float deltaTime, int frames)
        {
            var values = new float[frames * 2];
            float position = 0.0f;
            float velocity = 0.0f;
            Vector3 position3 = Vector3.zero;
            Vector3 velocity3 = Vector3.zero;
            for (int i = 0; i < frames; ++i)
            {
                position = Mathf.SmoothDamp(position, target, ref velocity, smoothTime, Mathf.Infinity, deltaTime);
                position3 = Vector3.SmoothDamp(position3, new Vector3(0.0f, target, 0.0f), ref velocity3, smoothTime, Mathf.Infinity, deltaTime);
                values[i * 2] = position;
                values[i * 2 + 1] = position3.y;
            }
            return values;
        }

        public static string[] Texts()
        {
            return new string[] { new Vector3(1.0f, -2.25f, 3.05f).ToString(), new Quaternion(0.0f, 0.5f, -0.5f, 1.0f).ToString(),
                new Vector2(0.04f, 10.0f).ToString(), new Color(1.0f, 0.5f, 0.25f, 1.0f).ToString(), new Rect(1, 2, 3, 4).ToString(),
                new Bounds(Vector3.zero, Vector3.one).ToString() };
        }
    }

    public static class GradientCases
    {
        static float[] Flatten(Gradient g)
        {
            var values = new List<float>();
            foreach (GradientColorKey key in g.colorKeys)
            {
                values.Add(key.color.r); values.Add(key.color.g); values.Add(key.color.b); values.Add(key.color.a); values.Add(key.time);
            }
            values.Add(-1.0f);
            foreach (GradientAlphaKey key in g.alphaKeys)
            {
                values.Add(key.alpha); values.Add(key.time);
            }
            return values.ToArray();
        }

        static GradientColorKey[] ColorKeys(float[] rgbTime)
        {
            var keys = new GradientColorKey[rgbTime.Length / 4];
            for (int i = 0; i < keys.Length; ++i)
                keys[i] = new GradientColorKey(new Color(rgbTime[i * 4], rgbTime[i * 4 + 1], rgbTime[i * 4 + 2], 0.5f), rgbTime[i * 4 + 3]);
            return keys;
        }

        // The keys as read back after setting colour keys (r, g, b, time per key) and alpha keys.
        public static float[] KeysAfterSetting(float[] colorRgbTime, float[] alphaTime)
        {
            var g = new Gradient();
            g.colorKeys = ColorKeys(colorRgbTime);
            var alphas = new GradientAlphaKey[alphaTime.Length / 2];
            for (int i = 0; i < alphas.Length; ++i)
                alphas[i] = new GradientAlphaKey(alphaTime[i * 2], alphaTime[i * 2 + 1]);
            g.alphaKeys = alphas;
            return Flatten(g);
        }

        // The keys after SetKeys on a default gradient, then the colours at each time.
        public static float[] SetKeysThenEvaluate(float[] colorRgbTime, float[] times)
        {
            var g = new Gradient();
            g.SetKeys(ColorKeys(colorRgbTime), new GradientAlphaKey[] { new GradientAlphaKey(1.0f, 0.0f), new GradientAlphaKey(0.0f, 1.0f) });
            var values = new List<float>(Flatten(g));
            foreach (float t in times)
            {
                Color c = g.Evaluate(t);
                values.Add(c.r); values.Add(c.g); values.Add(c.b); values.Add(c.a);
            }
            return values.ToArray();
        }

        // A valid gradient given too many keys through each setter: read back after every try.
        public static float[] TooManyKeys()
        {
            var g = new Gradient();
            var values = new List<float>(Flatten(g));
            var nine = new float[9 * 4];
            g.colorKeys = ColorKeys(nine);
            values.AddRange(Flatten(g));
            g.alphaKeys = new GradientAlphaKey[9];
            values.AddRange(Flatten(g));
            g.SetKeys(ColorKeys(new float[] { 1, 0, 0, 0 }), new GradientAlphaKey[9]);
            values.AddRange(Flatten(g));
            g.colorKeys = null;
            g.alphaKeys = null;
            values.AddRange(Flatten(g));
            return values.ToArray();
        }

        static Gradient WithoutNativeGradient() { return (Gradient)FormatterServices.GetUninitializedObject(typeof(Gradient)); }

        static string Raised(Action action)
        {
            try
            {
                action();
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().FullName;
            }
        }

        // What each member raises on a gradient whose native pointer is null.
        public static string[] MissingGradient()
        {
            Gradient g = WithoutNativeGradient();
            return new string[] {
                Raised(() => g.colorKeys = null),
                Raised(() => g.alphaKeys = null),
                Raised(() => g.SetKeys(null, new GradientAlphaKey[1])),
                Raised(() => g.colorKeys = new GradientColorKey[2]),
                Raised(() => g.alphaKeys = new GradientAlphaKey[2]),
                Raised(() => g.SetKeys(new GradientColorKey[2], new GradientAlphaKey[2])),
                Raised(() => g.Evaluate(0.5f)),
                Raised(() => { var keys = g.colorKeys; }),
                Raised(() => { var keys = g.alphaKeys; }),
            };
        }

        static void InvokePrivate(Gradient g, string name)
        {
            typeof(Gradient).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic).Invoke(g, null);
        }

        // No finaliser of an earlier gradient runs while a test counts allocations.
        public static void Settle()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        public static Gradient Make() { return new Gradient(); }
        public static void Init(Gradient g) { InvokePrivate(g, "Init"); }
        public static void Cleanup(Gradient g) { InvokePrivate(g, "Cleanup"); }
        public static long Pointer(Gradient g) { return ((IntPtr)typeof(Gradient).GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(g)).ToInt64(); }
    }
}
