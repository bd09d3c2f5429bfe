// Script code for Collider, the primitive and mesh colliders, RaycastHit's texture coordinates
// and PhysicMaterial: shared and instanced materials, a ray against one collider, the values of
// a material made in script, the combine modes, the stored references of another class and a box
// sent sliding over a floor.
using System.Reflection;
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class ColliderCases
    {
        public static string MaterialOfAColliderWithoutOne(Collider collider)
        {
            Results r = new Results();
            r.Add("shared", collider.sharedMaterial);
            PhysicMaterial own = collider.material;
            r.Add("material", own);
            r.Add("friction", own.dynamicFriction);
            r.Add("sharedIsIt", ReferenceEquals(collider.sharedMaterial, own));
            r.Add("againIsIt", ReferenceEquals(collider.material, own));
            return r.ToString();
        }

        public static string InstanceOfASharedMaterial(Collider collider, Collider other, PhysicMaterial ice)
        {
            Results r = new Results();
            collider.sharedMaterial = ice;
            other.sharedMaterial = ice;
            PhysicMaterial own = collider.material;
            r.Add("material", own);
            r.Add("friction", own.dynamicFriction);
            r.Add("bounciness", own.bounciness);
            r.Add("combine", (int)own.frictionCombine);
            r.Add("shared", collider.sharedMaterial);
            r.Add("other", other.sharedMaterial);
            r.Add("ice", ice);
            r.Add("iceFriction", ice.dynamicFriction);
            return r.ToString();
        }

        // Through the internal call itself: the ray goes in as it is, direction and all.
        public static string RaycastWithRawRay(Collider collider, Vector3 origin, Vector3 direction, float distance)
        {
            MethodInfo call = typeof(Collider).GetMethod("INTERNAL_CALL_Internal_Raycast", BindingFlags.NonPublic | BindingFlags.Static);
            object ray = new Ray(origin, Vector3.forward);
            typeof(Ray).GetField("m_Direction", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(ray, direction);
            object[] arguments = { collider, ray, null, distance };
            Results r = new Results();
            r.Add("hit", (bool)call.Invoke(null, arguments));
            RaycastHit hit = (RaycastHit)arguments[2];
            r.Add("distance", hit.distance);
            r.Add("point", hit.point);
            r.Add("collider", hit.collider);
            r.Add("sameObject", ReferenceEquals(hit.collider, collider));
            return r.ToString();
        }

        public static string PublicRaycast(Collider collider)
        {
            RaycastHit hit;
            Results r = new Results();
            r.Add("hit", collider.Raycast(new Ray(new Vector3(0, 0, -5), Vector3.forward), out hit, 100));
            r.Add("collider", hit.collider);
            return r.ToString();
        }

        public static string TextureCoordinates(Collider box)
        {
            Results r = new Results();
            RaycastHit none = new RaycastHit();
            Vector2 coord = new Vector2(9, 9);
            r.Add("none", Results.Caught(() => coord = none.textureCoord));
            r.Add("noneCoord", Show(coord));
            RaycastHit onBox;
            r.Add("boxHit", box.Raycast(new Ray(new Vector3(0, 0, -5), Vector3.forward), out onBox, 100));
            r.Add("boxCoord", Show(onBox.textureCoord));
            r.Add("boxCoord2", Show(onBox.textureCoord2));
            return r.ToString();
        }

        // The triangle's coordinates are its x and y: the world hit gives them back.
        public static string TextureCoordinatesOnAMesh(Vector3 origin)
        {
            RaycastHit hit;
            Results r = new Results();
            r.Add("hit", Physics.Raycast(origin, Vector3.forward, out hit, 10));
            r.Add("collider", hit.collider);
            r.Add("coord", Show(hit.textureCoord));
            r.Add("coord2", Show(hit.textureCoord2));
            return r.ToString();
        }

        public static string Combines(PhysicMaterial material)
        {
            Results r = new Results();
            material.frictionCombine = (PhysicMaterialCombine)7;
            r.Add("seven", (int)material.frictionCombine);
            material.frictionCombine = PhysicMaterialCombine.Minimum;
            r.Add("minimum", (int)material.frictionCombine);
            material.bounceCombine = PhysicMaterialCombine.Multiply;
            r.Add("bounce", (int)material.bounceCombine);
            return r.ToString();
        }

        public static string NewMaterials()
        {
            Results r = new Results();
            PhysicMaterial unnamed = new PhysicMaterial();
            r.Add("name", "[" + unnamed.name + "]");
            r.Add("dynamicFriction", unnamed.dynamicFriction);
            r.Add("staticFriction", unnamed.staticFriction);
            r.Add("bounciness", unnamed.bounciness);
            r.Add("dynamicFriction2", unnamed.dynamicFriction2);
            r.Add("staticFriction2", unnamed.staticFriction2);
            r.Add("direction2", unnamed.frictionDirection2);
            r.Add("frictionCombine", (int)unnamed.frictionCombine);
            r.Add("bounceCombine", (int)unnamed.bounceCombine);
            PhysicMaterial named = new PhysicMaterial("Rubber");
            named.bounciness = 1.5f;
            named.frictionDirection2 = new Vector3(0, 0, 1);
            r.Add("named", named);
            r.Add("clamped", named.bounciness);
            r.Add("direction", named.frictionDirection2);
            return r.ToString();
        }

        public static string TriggerOn(Collider collider)
        {
            Results r = new Results();
            collider.isTrigger = true;
            r.Add("isTrigger", collider.isTrigger);
            return r.ToString();
        }

        public static string ReferencesOfAnotherClass(Collider collider, MeshCollider meshCollider)
        {
            Results r = new Results();
            r.Add("sharedMaterial", collider.sharedMaterial);
            r.Add("sharedMesh", meshCollider.sharedMesh);
            r.Add("material", collider.material);
            return r.ToString();
        }

        public static string BoxMembers(BoxCollider box, Vector3 probe)
        {
            Results r = new Results();
            box.size = new Vector3(2, 4, 6);
            box.center = new Vector3(0, 1, 0);
            r.Add("size", box.size);
            r.Add("center", box.center);
            r.Add("extents", box.bounds.extents);
            r.Add("closest", box.ClosestPointOnBounds(probe));
            r.Add("attached", box.attachedRigidbody);
            box.enabled = false;
            r.Add("enabled", box.enabled);
            r.Add("closestDisabled", box.ClosestPointOnBounds(probe));
            return r.ToString();
        }

        public static string OtherMembers(SphereCollider sphere, CapsuleCollider capsule, RaycastCollider segment, MeshCollider mesh)
        {
            Results r = new Results();
            sphere.radius = 2;
            sphere.center = new Vector3(1, 0, 0);
            r.Add("sphere", sphere.radius).Add("sphereCenter", sphere.center);
            capsule.radius = 0.25f;
            capsule.height = 3;
            capsule.direction = 2;
            capsule.center = new Vector3(0, 0, 1);
            r.Add("capsule", capsule.radius + "/" + capsule.height + "/" + capsule.direction).Add("capsuleCenter", capsule.center);
            segment.length = 4;
            segment.center = new Vector3(0, 2, 0);
            r.Add("segment", segment.length).Add("segmentCenter", segment.center);
            mesh.convex = true;
            mesh.smoothSphereCollisions = true;
            r.Add("convex", mesh.convex).Add("smooth", mesh.smoothSphereCollisions).Add("mesh", mesh.sharedMesh);
            mesh.sharedMesh = null;
            r.Add("meshCleared", mesh.sharedMesh);
            return r.ToString();
        }

        // One material of the friction on the floor and the box, and the box sent along x at 5 m/s.
        public static string Slide(Collider floor, Collider box, Rigidbody body, float friction)
        {
            PhysicMaterial rubbed = new PhysicMaterial("Rubbed");
            rubbed.dynamicFriction = friction;
            rubbed.staticFriction = friction;
            floor.sharedMaterial = rubbed;
            box.sharedMaterial = rubbed;
            body.velocity = new Vector3(5, 0, 0);
            return Results.Show(body.velocity);
        }

        private static string Show(Vector2 v)
        {
            return "(" + Results.Show(v.x) + "," + Results.Show(v.y) + ")";
        }
    }
}
