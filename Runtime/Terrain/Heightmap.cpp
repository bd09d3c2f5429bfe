// Heightmap: the samples, the kit height field built from them through the physics service (rows
// along x, columns along z, each triangle carrying the low seven bits of the default material's
// kit index) and the colliders that follow it.
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>

#include "External/PhysicsKit/NxHeightField.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

Heightmap::Heightmap(TerrainData& owner)
    : m_Owner(owner)
    , m_Width(0)
    , m_Height(0)
    , m_Levels(0)
    , m_Scale(1.0f, 1.0f, 1.0f)
    , m_NxHeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
    // Colliders still on the field let it go first.
    while (!m_Colliders.empty())
        m_Colliders.front()->Cleanup();
    ReleaseNxHeightField();
}

void Heightmap::SetScale(const Vector3f& scale)
{
    m_Scale = scale;
    RebuildColliders();
}

void Heightmap::SetHeights(int width, int height, const std::vector<int16_t>& heights)
{
    m_Width = width;
    m_Height = height;
    m_Heights = heights;
    RebuildColliders();
}

void Heightmap::SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultPhysicMaterial = material;
    RebuildColliders();
}

int Heightmap::GetTotalPatchCount(int levels)
{
    int count = 0;
    for (int level = 0; level <= levels; ++level)
        count += 1 << (2 * level);
    return count;
}

namespace
{
// The levels of a side of 2^n * 16 + 1 samples (n), or -1 for any other side.
int LevelsOfSide(int side)
{
    for (int levels = 0; levels <= 12; ++levels)
    {
        if (side == (16 << levels) + 1)
            return levels;
    }
    return -1;
}
}

bool Heightmap::ResetIfMalformed()
{
    const int levels = LevelsOfSide(m_Width);
    const bool sound = levels >= 0 && m_Height == m_Width && m_Levels == levels
        && m_Heights.size() == (size_t)m_Width * (size_t)m_Height
        && m_PrecomputedError.size() == (size_t)GetTotalPatchCount(levels)
        && m_MinMaxPatchHeights.size() == 2 * (size_t)GetTotalPatchCount(levels);
    if (sound)
        return false;
    ErrorStringObject(Format("The heightmap of terrain data '%s' is malformed (%d x %d samples, %d levels, %d heights, %d errors, %d min/max heights); it is replaced by a flat 33 x 33 heightmap.",
                          m_Owner.GetName(), m_Width, m_Height, m_Levels, (int)m_Heights.size(),
                          (int)m_PrecomputedError.size(), (int)m_MinMaxPatchHeights.size()),
        &m_Owner);
    m_Width = 33;
    m_Height = 33;
    m_Levels = 1;
    m_Heights.assign(33 * 33, 0);
    m_PrecomputedError.assign((size_t)GetTotalPatchCount(1), 0.0f);
    m_MinMaxPatchHeights.assign(2 * (size_t)GetTotalPatchCount(1), 0.0f);
    RebuildColliders();
    return true;
}

int Heightmap::GetMaterialIndex() const
{
    PhysicMaterial* material = m_DefaultPhysicMaterial;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f((float)(m_Width - 1) * m_Scale.x, m_Scale.y, (float)(m_Height - 1) * m_Scale.z);
}

NxHeightField* Heightmap::GetNxHeightField()
{
    if (m_NxHeightField != nullptr)
        return m_NxHeightField;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    // The resolution comes from data: it must describe the samples stored.
    if (m_Width < 2 || m_Height < 2 || (size_t)m_Width * (size_t)m_Height != m_Heights.size())
    {
        ErrorStringObject(Format("The heightmap of terrain data '%s' has a resolution of %d x %d that does not match its %d height samples; it gets no collision.",
                              m_Owner.GetName(), m_Width, m_Height, (int)m_Heights.size()),
            &m_Owner);
        return nullptr;
    }
    const uint8_t material = (uint8_t)(GetMaterialIndex() & 0x7F);
    std::vector<NxHeightFieldSample> samples((size_t)m_Width * m_Height);
    for (int x = 0; x < m_Width; ++x)
    {
        for (int z = 0; z < m_Height; ++z)
        {
            NxHeightFieldSample& sample = samples[(size_t)x * m_Height + z];
            sample = NxHeightFieldSample();
            sample.height = (int16_t)std::min<int>(std::max<int>(m_Heights[(size_t)z * m_Width + x], 0), kMaxHeight);
            sample.materialIndex0 = material;
            sample.materialIndex1 = material;
        }
    }
    NxHeightFieldDesc desc;
    desc.nbRows = (NxU32)m_Width;
    desc.nbColumns = (NxU32)m_Height;
    desc.samples = samples.data();
    m_NxHeightField = physics->CreateNxHeightField(desc);
    return m_NxHeightField;
}

void Heightmap::ReleaseNxHeightField()
{
    if (m_NxHeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(*m_NxHeightField);
    m_NxHeightField = nullptr;
}

void Heightmap::RebuildColliders()
{
    // The shapes hold the old field until they go; it is freed with the last of them.
    const std::vector<TerrainCollider*> colliders = m_Colliders;
    for (TerrainCollider* collider : colliders)
        collider->Cleanup();
    ReleaseNxHeightField();
    for (TerrainCollider* collider : colliders)
        collider->Create(nullptr);
}

void Heightmap::AddCollider(TerrainCollider& collider)
{
    collider.LeaveHeightmap();
    m_Colliders.insert(m_Colliders.begin(), &collider);
    collider.SetLinkedHeightmap(this);
}

void Heightmap::RemoveCollider(TerrainCollider& collider)
{
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), &collider), m_Colliders.end());
}
