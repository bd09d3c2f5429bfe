// One vertex's constraint of a skinned cloth (16 bytes): how far it may leave its skinned
// position, how that region leans along the normal, and the collision sphere behind it.
namespace KorvaEngine
{
    public struct ClothSkinningCoefficient
    {
        public float maxDistance;
        public float maxDistanceBias;
        public float collisionSphereRadius;
        public float collisionSphereDistance;
    }
}
