// Hierarchies far deeper and wider than any recursion could walk on the main thread's 8 MB
// stack: a chain of 200,000 game objects and a root with 200,000 children are woken as if
// loaded, deactivated, activated, moved, cloned and destroyed.
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/LoadedHierarchyTestSupport.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
const int kHierarchySize = 200000;

class DeepHierarchyTest : public GameObjectFixture
{
protected:
    // The test's chain or wide root, its objects kept in m_Objects for waking and checking.
    GameObject* Build(bool chain)
    {
        m_Objects.clear();
        m_Objects.reserve(2 * (size_t)(kHierarchySize + 1));
        return loadedhierarchytest::BuildUnawake(kHierarchySize, chain, m_Objects);
    }

    void WakeAsLoaded() { loadedhierarchytest::WakeAsLoaded(m_Objects); }

    static int CountGameObjects() { return Object::FindObjectsOfType(kGameObjectClassID, nullptr, false); }
    static Transform& TransformOf(Object& gameObject) { return *static_cast<GameObject&>(gameObject).GetComponentT<Transform>(); }

    std::vector<Object*> m_Objects;
};
}

TEST_F(DeepHierarchyTest, ChainsAndWideRootsOfTwoHundredThousandAreWalkedWithoutRecursion)
{
    for (const bool chain : { true, false })
    {
        SCOPED_TRACE(chain ? "chain" : "wide root");
        GameObject* root = Build(chain);
        Object* last = m_Objects[m_Objects.size() - 2];
        const int lastID = last->GetInstanceID();
        WakeAsLoaded();
        EXPECT_TRUE(static_cast<GameObject*>(last)->IsActive());

        root->Deactivate(kNormalDeactivate);
        EXPECT_FALSE(static_cast<GameObject*>(last)->IsActive());
        root->Activate();
        EXPECT_TRUE(static_cast<GameObject*>(last)->IsActive());

        // A change at the root reaches the far end; moving the root keeps the far end's place.
        TransformOf(*root).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        EXPECT_TRUE(TransformOf(*last).GetHasChanged());
        GameObject& holder = CreateGameObject("Holder", "Transform", nullptr);
        ASSERT_TRUE(TransformOf(*root).SetParent(&TransformOf(holder)));
        ASSERT_TRUE(TransformOf(*root).SetParent(nullptr));
        EXPECT_TRUE(static_cast<GameObject*>(last)->IsActive());
        EXPECT_EQ(GetTransformDepth(TransformOf(*last)), chain ? kHierarchySize : 1);

        const int before = CountGameObjects();
        Object* clone = CloneObject(*root);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(CountGameObjects(), before + kHierarchySize + 1);
        Transform& cloneRoot = TransformOf(*clone);
        EXPECT_EQ(cloneRoot.GetChildrenCount(), chain ? 1 : kHierarchySize);
        DestroyObjectHighLevel(clone);
        EXPECT_EQ(CountGameObjects(), before);

        DestroyObjectHighLevel(root);
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(lastID), nullptr);
        EXPECT_EQ(CountGameObjects(), before - kHierarchySize - 1);
        DestroyObjectHighLevel(&holder);
    }
}
