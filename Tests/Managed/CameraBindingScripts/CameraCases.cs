// Camera members as scripts call them: stored settings, the explicit projection, the point
// conversions and rays, the camera lists, the refusals that only log, script renders and target
// buffers.
using System;
using System.Reflection;
using KorvaEngine;

namespace CameraBindingScripts
{
    public static class CameraCases
    {
        // Values a camera cannot render with are still stored as given.
        public static string Values(Camera camera)
        {
            camera.fieldOfView = 0.0f;
            camera.nearClipPlane = -1.0f;
            camera.farClipPlane = -2.0f;
            camera.renderingPath = (RenderingPath)7;
            camera.transparencySortMode = TransparencySortMode.Orthographic;
            camera.depthTextureMode = DepthTextureMode.Depth | DepthTextureMode.DepthNormals;
            camera.cullingMask = -8;
            return new Outcome()
                .Add("fov", camera.fieldOfView)
                .Add("near", camera.nearClipPlane)
                .Add("far", camera.farClipPlane)
                .Add("path", (int)camera.renderingPath)
                .Add("sort", (int)camera.transparencySortMode)
                .Add("depthTexture", (int)camera.depthTextureMode)
                .Add("cullingMask", camera.cullingMask)
                .ToString();
        }

        // Asks for HDR and reads whether the camera will really use it.
        public static bool Hdr(Camera camera, int renderingPath)
        {
            camera.renderingPath = (RenderingPath)renderingPath;
            camera.hdr = true;
            return camera.hdr;
        }

        // The explicit matrix holds against a new field of view until the reset.
        public static string ExplicitProjection(Camera camera, Matrix4x4 explicitProjection)
        {
            camera.projectionMatrix = explicitProjection;
            camera.fieldOfView = 30.0f;
            Outcome outcome = new Outcome()
                .Add("fov", camera.fieldOfView)
                .Add("held", camera.projectionMatrix == explicitProjection);
            camera.ResetProjectionMatrix();
            return outcome.Add("afterReset", camera.projectionMatrix == explicitProjection).ToString();
        }

        public static Matrix4x4 Projection(Camera camera)
        {
            return camera.projectionMatrix;
        }

        static void Put(float[] values, ref int at, Vector3 v)
        {
            values[at++] = v.x;
            values[at++] = v.y;
            values[at++] = v.z;
        }

        static void Put(float[] values, ref int at, Ray ray)
        {
            Put(values, ref at, ray.origin);
            Put(values, ref at, ray.direction);
        }

        // Per point, 30 floats: world to screen and to viewport, those back to world, screen and
        // viewport into each other, and the rays through the screen and the viewport point.
        public static float[] Conversions(Camera camera, Vector3[] points)
        {
            float[] values = new float[points.Length * 30];
            int at = 0;
            foreach (Vector3 point in points)
            {
                Vector3 screen = camera.WorldToScreenPoint(point);
                Vector3 viewport = camera.WorldToViewportPoint(point);
                Put(values, ref at, screen);
                Put(values, ref at, viewport);
                Put(values, ref at, camera.ScreenToWorldPoint(screen));
                Put(values, ref at, camera.ViewportToWorldPoint(viewport));
                Put(values, ref at, camera.ScreenToViewportPoint(screen));
                Put(values, ref at, camera.ViewportToScreenPoint(viewport));
                Put(values, ref at, camera.ScreenPointToRay(screen));
                Put(values, ref at, camera.ViewportPointToRay(viewport));
            }
            return values;
        }

        static bool Same(Ray a, Ray b)
        {
            return a.origin == b.origin && a.direction == b.direction;
        }

        // The z of the point never changes the ray.
        public static string RaysIgnoreZ(Camera camera, float x, float y)
        {
            return new Outcome()
                .Add("screen", Same(camera.ScreenPointToRay(new Vector3(x, y, 100.0f)), camera.ScreenPointToRay(new Vector3(x, y, 0.0f))))
                .Add("viewport", Same(camera.ViewportPointToRay(new Vector3(x / 64.0f, y / 64.0f, 100.0f)), camera.ViewportPointToRay(new Vector3(x / 64.0f, y / 64.0f, 0.0f))))
                .ToString();
        }

        public static string Lists()
        {
            return new Outcome()
                .Add("all", Camera.allCameras)
                .Add("main", Camera.main)
                .Add("current", Camera.current)
                .ToString();
        }

        public static float[] LayerCullDistances(Camera camera)
        {
            return camera.layerCullDistances;
        }

        // Wrong lengths raise before anything is copied.
        public static string SetLayerCullDistances(Camera camera, float first)
        {
            float[] distances = new float[32];
            distances[0] = first;
            distances[31] = 2.0f * first;
            camera.layerCullDistances = distances;
            return new Outcome()
                .Raises("31", () => camera.layerCullDistances = new float[31])
                .Raises("33", () => camera.layerCullDistances = new float[33])
                .Raises("null", () => camera.layerCullDistances = null)
                .Add("kept", camera.layerCullDistances)
                .ToString();
        }

        static readonly MethodInfo s_IsFiltered = typeof(Camera).GetMethod("IsFiltered", BindingFlags.NonPublic | BindingFlags.Instance);

        // A destroyed camera: what raises, and what only logs or answers without it.
        public static string Destroyed(Camera destroyed)
        {
            return new Outcome()
                .Raises("fieldOfView", () => destroyed.fieldOfView = 10.0f)
                .Raises("ray", () => destroyed.ScreenPointToRay(Vector3.zero))
                .Add("screenWidth", destroyed.GetScreenWidth())
                .Add("screenHeight", destroyed.GetScreenHeight())
                .Raises("fiveBuffers", () => destroyed.SetTargetBuffers(new RenderBuffer[5], new RenderBuffer()))
                .Raises("noBuffers", () => destroyed.SetTargetBuffers((RenderBuffer[])null, new RenderBuffer()))
                .Add("nullRenderTexture", destroyed.RenderToCubemap((RenderTexture)null, 63))
                .Add("nullCubemap", destroyed.RenderToCubemap((Cubemap)null, 63))
                .Raises("copyFromNull", () => destroyed.CopyFrom(null))
                .Raises("distances31", () => destroyed.layerCullDistances = new float[31])
                .Raises("distances", () => destroyed.layerCullDistances = new float[32])
                .Add("filtered", s_IsFiltered.Invoke(destroyed, new object[] { null }))
                .ToString();
        }

        public static void CopyFrom(Camera camera, Camera source)
        {
            camera.CopyFrom(source);
        }

        // Which camera is current after each setup.
        public static string SetupCurrent(Camera camera)
        {
            Camera.SetupCurrent(camera);
            Outcome outcome = new Outcome().Add("set", Camera.current);
            Camera.SetupCurrent(null);
            return outcome.Add("cleared", Camera.current).ToString();
        }

        public static void SetTargetBuffers(Camera camera, RenderBuffer color, RenderBuffer depth)
        {
            camera.SetTargetBuffers(color, depth);
        }

        public static void SetTargetBuffersOf(Camera camera, RenderBuffer[] colors, RenderBuffer depth)
        {
            camera.SetTargetBuffers(colors, depth);
        }

        public static RenderBuffer[] Buffers(RenderBuffer first, RenderBuffer second)
        {
            return new RenderBuffer[] { first, second };
        }

        public static void Render(Camera camera)
        {
            camera.Render();
        }

        public static void RenderWithShader(Camera camera, Shader shader, string tag)
        {
            camera.RenderWithShader(shader, tag);
        }

        // With the stored replacement, keeping the render state the render leaves.
        public static void RenderReplaced(Camera camera, Shader shader)
        {
            camera.SetReplacementShader(shader, "");
            camera.RenderDontRestore();
        }

        public static void ResetReplacement(Camera camera)
        {
            camera.ResetReplacementShader();
        }

        public static bool RenderToCubemap(Camera camera, RenderTexture cube, int faceMask)
        {
            return camera.RenderToCubemap(cube, faceMask);
        }

        public static string Target(Camera camera, RenderTexture texture)
        {
            camera.targetTexture = texture;
            Outcome outcome = new Outcome()
                .Add("target", camera.targetTexture)
                .Add("pixelRectWidth", camera.pixelRect.width)
                .Add("pixelRectHeight", camera.pixelRect.height)
                .Add("pixelWidth", camera.pixelWidth);
            camera.targetTexture = null;
            return outcome.Add("cleared", camera.targetTexture).ToString();
        }

        // The pixel rectangle is stored in 0..1 units of the target.
        public static string PixelRect(Camera camera, Rect pixels)
        {
            camera.pixelRect = pixels;
            Rect normalized = camera.rect;
            return new Outcome()
                .Add("x", normalized.x)
                .Add("y", normalized.y)
                .Add("width", normalized.width)
                .Add("height", normalized.height)
                .Add("aspect", camera.aspect)
                .ToString();
        }
    }
}
