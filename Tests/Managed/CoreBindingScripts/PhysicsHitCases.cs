// Script code that reads the hits physics hands to scripts: a character controller's
// ControllerColliderHit and arrays of RaycastHit.
using KorvaEngine;

namespace CoreBindingTests
{
    public static class PhysicsHitCases
    {
        public static string DescribeControllerHit(ControllerColliderHit hit)
        {
            Results r = new Results();
            r.Add("controller", hit.controller);
            r.Add("collider", hit.collider);
            r.Add("point", hit.point);
            r.Add("normal", hit.normal);
            r.Add("moveDirection", hit.moveDirection);
            r.Add("moveLength", hit.moveLength);
            if (hit.collider != null)
            {
                r.Add("gameObject", hit.gameObject);
                r.Add("transform", hit.transform);
            }
            return r.ToString();
        }

        public static string DescribeRaycastHits(RaycastHit[] hits)
        {
            Results r = new Results();
            r.Add("count", hits.Length);
            for (int i = 0; i < hits.Length; ++i)
            {
                r.Add("point" + i, hits[i].point);
                r.Add("normal" + i, hits[i].normal);
                r.Add("distance" + i, hits[i].distance);
                r.Add("triangle" + i, hits[i].triangleIndex);
                r.Add("barycentric" + i, hits[i].barycentricCoordinate);
                r.Add("collider" + i, hits[i].collider);
            }
            return r.ToString();
        }
    }
}
