// An occlusion portal's stored form and its state before any occlusion data binds it.
#include "Runtime/Camera/OcclusionPortal.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"

namespace
{
class OcclusionPortalTest : public GameObjectFixture
{
protected:
    OcclusionPortal* PortalOn(bool active)
    {
        Korva::GameObject* gameObject = MakeGameObject("door");
        OcclusionPortal* portal = Make<OcclusionPortal>(kOcclusionPortalClassID);
        gameObject->AddComponentInternal(portal);
        if (active)
            gameObject->Activate();
        return portal;
    }
};
} // namespace

TEST_F(OcclusionPortalTest, StoredFormIsTheOpenStatePaddedThenCentreAndSize)
{
    OcclusionPortal* portal = PortalOn(true);
    portal->SetIsOpen(false);
    portal->m_Center = Vector3f(1, 2, 3);
    portal->m_Size = Vector3f(4, 5, 6);
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*portal, kTransferSkipComponentLinks);
    ASSERT_EQ(stored.size(), 4 + 6 * 4u);
    EXPECT_EQ(stored[0], 0);
    const float expectedFloats[6] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(memcmp(stored.data() + 4, expectedFloats, sizeof(expectedFloats)), 0);

    OcclusionPortal* loaded = PortalOn(true);
    ASSERT_TRUE(loaded->GetIsOpen());
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*loaded, stored, kTransferSkipComponentLinks));
    EXPECT_FALSE(loaded->GetIsOpen());
    EXPECT_EQ(loaded->m_Size, Vector3f(4, 5, 6));
    // The gate index is not stored: a loaded portal is unbound until the registry binds it.
    EXPECT_EQ(loaded->GetPortalIndex(), -1);
}

TEST_F(OcclusionPortalTest, AClosedPortalCountsAsOpenWhileItsGameObjectIsInactive)
{
    OcclusionPortal* inactive = PortalOn(false);
    inactive->SetIsOpen(false);
    EXPECT_TRUE(inactive->CalculatePortalEnabled());
    OcclusionPortal* active = PortalOn(true);
    active->SetIsOpen(false);
    EXPECT_FALSE(active->CalculatePortalEnabled());
    // Unbound portals touch no gate: without occlusion data nothing is logged or changed.
    EXPECT_EQ(active->GetPortalIndex(), -1);
}
