// The loops of the value-type benchmark, the same as its native baseline: a run of Vector3
// arithmetic and a run of rotations of a vector, over one input table.
using KorvaEngine;

namespace ServiceBindingScripts
{
    public static class ValueTypeLoops
    {
        // Per element: a scaled step, a blend and a normalize, summed.
        public static Vector3 VectorOperations(Vector3[] points, float speed, float deltaTime)
        {
            Vector3 sum = Vector3.zero;
            Vector3 direction = new Vector3(0.3f, 0.5f, -0.2f);
            for (int i = 0; i < points.Length; ++i)
            {
                Vector3 moved = points[i] + direction * speed * deltaTime;
                sum += Vector3.Lerp(moved, sum, 0.5f).normalized;
            }
            return sum;
        }

        public static Vector3 Rotations(Quaternion[] rotations, Vector3 v)
        {
            Vector3 sum = Vector3.zero;
            for (int i = 0; i < rotations.Length; ++i)
                sum += rotations[i] * v;
            return sum;
        }
    }
}
