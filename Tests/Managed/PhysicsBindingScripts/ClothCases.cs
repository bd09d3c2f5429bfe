// Script code for Cloth, InteractiveCloth, SkinnedCloth and ClothRenderer: the vertex copies, the
// coefficient arrays in both directions, attachments to missing colliders and the clamped values.
using System.Runtime.InteropServices;
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class ClothCases
    {
        public static string VerticesOfACloth(Cloth cloth)
        {
            Results r = new Results();
            Vector3[] vertices = cloth.vertices;
            r.Add("vertices", vertices == null ? -1 : vertices.Length);
            r.Add("normals", cloth.normals.Length);
            if (vertices != null && vertices.Length > 0)
            {
                // A copy: writing into it leaves the cloth as it is.
                vertices[0] = new Vector3(99, 99, 99);
                r.Add("copy", cloth.vertices[0].x != 99);
            }
            return r.ToString();
        }

        public static string ClampedValues(Cloth cloth)
        {
            Results r = new Results();
            cloth.bendingStiffness = 2;
            r.Add("bending", cloth.bendingStiffness);
            cloth.stretchingStiffness = 0;
            r.Add("stretching", cloth.stretchingStiffness);
            cloth.externalAcceleration = new Vector3(1, 2, 3);
            r.Add("external", cloth.externalAcceleration.y);
            cloth.useGravity = false;
            r.Add("gravity", cloth.useGravity);
            return r.ToString();
        }

        public static string Coefficients(SkinnedCloth cloth)
        {
            Results r = new Results();
            ClothSkinningCoefficient[] coefficients = cloth.coefficients;
            r.Add("count", coefficients.Length);
            r.Add("size", Marshal.SizeOf(typeof(ClothSkinningCoefficient)));
            if (coefficients.Length > 0)
            {
                r.Add("first", coefficients[0].maxDistance + "," + coefficients[0].collisionSphereRadius);
                ClothSkinningCoefficient[] shorter = new ClothSkinningCoefficient[coefficients.Length - 1];
                r.Raises("shorter", () => cloth.coefficients = shorter);
                r.Raises("null", () => cloth.coefficients = null);
                r.Add("kept", cloth.coefficients[0].maxDistance);
                coefficients[0].maxDistance = 0.25f;
                cloth.coefficients = coefficients;
                r.Add("written", cloth.coefficients[0].maxDistance);
            }
            else
                r.Raises("null", () => cloth.coefficients = null);
            return r.ToString();
        }

        public static string Attachments(InteractiveCloth cloth, Collider collider)
        {
            Results r = new Results();
            r.Raises("attachNull", () => cloth.AttachToCollider(null, false, false));
            r.Raises("detachNull", () => cloth.DetachFromCollider(null));
            r.Raises("attach", () => cloth.AttachToCollider(collider, true, true));
            return r.ToString();
        }

        public static string MeshOf(InteractiveCloth cloth, Mesh mesh)
        {
            Results r = new Results();
            r.Add("before", cloth.mesh);
            cloth.mesh = mesh;
            r.Add("after", cloth.mesh == mesh);
            r.Add("vertices", cloth.vertices.Length);
            cloth.mesh = null;
            r.Add("cleared", cloth.mesh);
            return r.ToString();
        }

        public static string PauseWhenNotVisible(ClothRenderer renderer)
        {
            Results r = new Results();
            r.Add("initial", renderer.pauseWhenNotVisible);
            renderer.pauseWhenNotVisible = false;
            r.Add("set", renderer.pauseWhenNotVisible);
            return r.ToString();
        }
    }
}
