// The loops of the camera conversion benchmark: every point through WorldToScreenPoint, and every
// point as a screen point through ScreenPointToRay, summed so that nothing is left out.
using KorvaEngine;

namespace CameraBindingScripts
{
    public static class ConversionLoops
    {
        public static Vector3 WorldToScreen(Camera camera, Vector3[] points)
        {
            Vector3 sum = Vector3.zero;
            for (int i = 0; i < points.Length; ++i)
                sum += camera.WorldToScreenPoint(points[i]);
            return sum;
        }

        public static Vector3 ScreenRays(Camera camera, Vector3[] points)
        {
            Vector3 sum = Vector3.zero;
            for (int i = 0; i < points.Length; ++i)
            {
                Ray ray = camera.ScreenPointToRay(points[i]);
                sum += ray.origin + ray.direction;
            }
            return sum;
        }
    }
}
