// The loop of the raycast benchmark: one ray straight down from each origin, through the public
// member with the hit record, counting the hits and summing their distances.
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class RaycastLoop
    {
        public static float CastDown(Vector3[] origins, float distance)
        {
            Vector3 down = new Vector3(0, -1, 0);
            float total = 0;
            for (int i = 0; i < origins.Length; ++i)
            {
                RaycastHit hit;
                if (Physics.Raycast(origins[i], down, out hit, distance))
                    total += hit.distance;
            }
            return total;
        }
    }
}
