// TerrainCollider (class ID 154): makes a terrain solid: a kit height-field shape on the height
// field its terrain data's heightmap shares among all its colliders, placed at the Transform's
// position but never turned or scaled, and, while the world plays, a static capsule for each
// tree whose prototype's prefab has a CapsuleCollider. It stays in the heightmap's list of
// colliders, which makes it again when the heights change.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"

class Heightmap;
class TerrainData;

class TerrainCollider : public Collider
{
    REGISTER_DERIVED_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    static void InitializeClass();
    static void CleanupClass();

    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    void ForgetShape() override;
    bool SupportsMaterial() const override { return false; }

    // Null for none.
    TerrainData* GetTerrainData() const;
    // Makes the collider again when the data is another.
    void SetTerrainData(PPtr<TerrainData> terrainData);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    // Flags 256 (the data goes) clean up; others are not the collider's.
    void TerrainChanged(int flags);

    // 1 / the terrain's size per axis, kept when the shape is made; hit texture coordinates
    // read it.
    const Vector3f& GetCachedInvSize() const { return m_CachedInvSize; }
    // The single shape of each tree actor, in the order the trees were made.
    const std::vector<NxShape*>& GetTreeShapes() const { return m_TreeShapes; }

    // The heightmap's list: the heightmap links the collider in, the collider leaves it.
    void SetLinkedHeightmap(Heightmap* heightmap) { m_LinkedHeightmap = heightmap; }
    void LeaveHeightmap();

private:
    void CreateTrees();
    void ReleaseTrees();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    Heightmap* m_LinkedHeightmap;
    std::vector<NxShape*> m_TreeShapes;
    Vector3f m_CachedInvSize = Vector3f(1.0f, 1.0f, 1.0f);
};

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
