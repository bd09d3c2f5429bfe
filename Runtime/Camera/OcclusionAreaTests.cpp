// An occlusion area's box in world space and its stored form.
#include "Runtime/Camera/OcclusionArea.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
class OcclusionAreaTest : public GameObjectFixture
{
protected:
    // Puts an area on a new game object with the given transform. Reset is needed because the
    // constructor leaves the size at zero, and the defaults row expects the unit box's view volume
    // flag.
    OcclusionArea* AreaOn(const Vector3f& position, const Vector3f& scale)
    {
        Korva::GameObject* gameObject = MakeGameObject("area");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        gameObject->AddComponentInternal(transform);
        OcclusionArea* area = Make<OcclusionArea>(kOcclusionAreaClassID);
        area->Reset();
        gameObject->AddComponentInternal(area);
        return area;
    }
};
} // namespace

// Each row sets a transform and a box and gives the world box worked out by hand. The values are
// exact in binary floating point, so plain equality is enough.
TEST_F(OcclusionAreaTest, BoxInWorldSpaceFollowsTheTransformWithExtentsNeverNegative)
{
    const struct
    {
        const char* name;
        Vector3f position, scale, size, center;
        Vector3f globalCenter, globalExtents;
    } rows[] = {
        { "defaults", Vector3f::zero, Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f::zero, Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f) },
        { "mirrored on x", Vector3f::zero, Vector3f(-2, 1, 1), Vector3f(1, 1, 1), Vector3f::zero, Vector3f::zero, Vector3f(1, 0.5f, 0.5f) },
        { "moved and scaled", Vector3f(10, 0, 0), Vector3f(2, 3, 4), Vector3f(1, 2, 3), Vector3f(1, 1, 1), Vector3f(12, 3, 4), Vector3f(1, 3, 6) },
    };
    for (const auto& row : rows)
    {
        OcclusionArea* area = AreaOn(row.position, row.scale);
        EXPECT_TRUE(area->m_IsViewVolume) << row.name;
        area->m_Size = row.size;
        area->m_Center = row.center;
        EXPECT_EQ(area->GetGlobalCenter(), row.globalCenter) << row.name;
        EXPECT_EQ(area->GetGlobalExtents(), row.globalExtents) << row.name;
    }
}

TEST_F(OcclusionAreaTest, StoredFormHoldsSizeCentreAndViewVolumePadded)
{
    OcclusionArea* area = AreaOn(Vector3f::zero, Vector3f(1, 1, 1));
    area->m_Size = Vector3f(1, 2, 3);
    area->m_Center = Vector3f(4, 5, 6);
    area->m_IsViewVolume = false;
    // Component links are skipped, so the bytes hold only the area's own fields: six floats in 24
    // bytes, then the flag at byte 24 with its padding, 28 in all.
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*area, kTransferSkipComponentLinks);
    const float expectedFloats[6] = { 1, 2, 3, 4, 5, 6 };
    ASSERT_EQ(stored.size(), 6 * 4 + 4u);
    EXPECT_EQ(memcmp(stored.data(), expectedFloats, sizeof(expectedFloats)), 0);
    EXPECT_EQ(stored[24], 0);

    // The second area starts with the reset values, a unit box at zero that is a view volume.
    // These differ from the stored ones, so a field that was not read would show.
    OcclusionArea* loaded = AreaOn(Vector3f::zero, Vector3f(1, 1, 1));
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*loaded, stored, kTransferSkipComponentLinks));
    EXPECT_EQ(loaded->m_Size, area->m_Size);
    EXPECT_EQ(loaded->m_Center, area->m_Center);
    EXPECT_FALSE(loaded->m_IsViewVolume);
}
