// AnimatorOverrideController: the clip lists and lookups over a base controller, setting clips by
// name and by clip, the cleanup of stale pairs, and bases that lead back to the controller.
#include "Runtime/Animation/AnimatorOverrideController.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/AnimatorControllerTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace ControllerTest;

namespace
{
// Reduces a clip list to instance IDs so that order and gaps can be compared; an empty reference
// shows up as 0.
std::vector<int> IDs(const AnimationClipVector& clips)
{
    std::vector<int> ids;
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}

class AnimatorOverrideControllerTest : public Fixture
{
protected:
    AnimatorOverrideController* MakeOverride() { return Make<AnimatorOverrideController>(kAnimatorOverrideControllerClassID); }
};

TEST_F(AnimatorOverrideControllerTest, WithoutBaseEverythingIsEmpty)
{
    AnimatorOverrideController* controller = MakeOverride();
    AnimationClip* a = MakeClip("A");
    AnimationClip* c = MakeClip("C");
    EXPECT_EQ(controller->GetAsset(), nullptr);
    EXPECT_EQ(controller->StringFromID(0), "");
    EXPECT_TRUE(controller->GetOriginalClips().empty());
    EXPECT_TRUE(controller->GetOverrideClips().empty());
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    // With no base there is no original named A to pair with, so the call must leave the list of
    // pairs empty.
    controller->SetClip("A", PPtr<AnimationClip>(c));
    EXPECT_TRUE(controller->GetClipPairs().empty());
    EXPECT_EQ(controller->GetAnimationSetBindings(), nullptr);
    // The clip itself is valid and named A; the result is empty because the lookup goes through
    // the base's clips.
    EXPECT_EQ(controller->GetClip(PPtr<AnimationClip>(a), true).GetInstanceID(), 0);
}

TEST_F(AnimatorOverrideControllerTest, PairsReplaceTheBaseClips)
{
    AnimationClip* a = MakeClip("A");
    AnimationClip* b = MakeClip("B");
    AnimationClip* c = MakeClip("C");
    AnimatorController* base = MakeController({ a, b });
    AnimatorOverrideController* controller = MakeOverride();
    controller->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    // The probe joins after the base is set, so the one notice expected below comes from SetClip.
    ProbeComponent* user = AddUser(*controller);
    controller->SetClip("A", PPtr<AnimationClip>(c));
    EXPECT_EQ(Notices(), (std::vector<const void*> { user }));

    EXPECT_EQ(IDs(controller->GetAnimationClips()), (std::vector<int> { c->GetInstanceID(), b->GetInstanceID() }));
    // B has no pair, so it appears as itself in the override list as well.
    EXPECT_EQ(IDs(controller->GetOverrideClips()), (std::vector<int> { c->GetInstanceID(), b->GetInstanceID() }));
    EXPECT_EQ(controller->GetClip("A", true).GetInstanceID(), c->GetInstanceID());
    EXPECT_EQ(controller->GetClip("A", false).GetInstanceID(), c->GetInstanceID());
    // Asking for the effective clip does not fall back to B: without a pair, GetClip returns an
    // empty reference.
    EXPECT_EQ(controller->GetClip("B", true).GetInstanceID(), 0);
    EXPECT_NE(controller->GetAnimationSetBindings(), nullptr);
    // The same pointer as the base's, since overriding clips does not copy the state machines.
    EXPECT_EQ(controller->GetAsset(), base->GetAsset());

    // A null override is stored: the original plays.
    controller->SetClip("A", PPtr<AnimationClip>());
    // The two lists differ only for a pair without a usable override: slot A is 0 here and A
    // itself in the effective list.
    EXPECT_EQ(IDs(controller->GetOverrideClips()), (std::vector<int> { 0, b->GetInstanceID() }));
    EXPECT_EQ(IDs(controller->GetAnimationClips()), (std::vector<int> { a->GetInstanceID(), b->GetInstanceID() }));
    EXPECT_EQ(controller->GetClip("A", true).GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(controller->GetClip("A", false).GetInstanceID(), 0);

    // No base clip named X: nothing changes and nothing is sent.
    Notices().clear();
    controller->SetClip("X", PPtr<AnimationClip>(c));
    // The one pair is A's, which is kept although its override is null.
    EXPECT_EQ(controller->GetClipPairs().size(), 1u);
    EXPECT_TRUE(Notices().empty());
    // The current base again: nothing is sent.
    controller->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    EXPECT_TRUE(Notices().empty());

    // Another clip carrying a base clip's name overrides that base clip.
    AnimationClip* otherB = MakeClip("B");
    controller->SetClip(PPtr<AnimationClip>(otherB), PPtr<AnimationClip>(c));
    // The lookup by name finds the base's own B, so the new pair is keyed on that clip and not on
    // otherB. Slot A still plays the original because its override was set to null above.
    EXPECT_EQ(IDs(controller->GetAnimationClips()), (std::vector<int> { a->GetInstanceID(), c->GetInstanceID() }));

    // Building without a loaded base keeps the pairs.
    controller->SetAnimatorController(PPtr<RuntimeAnimatorController>());
    // Changing the base dropped the set built earlier, and the new build stops for want of a base.
    // The two pairs are A with null and B with C.
    EXPECT_EQ(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(controller->GetClipPairs().size(), 2u);
}

TEST_F(AnimatorOverrideControllerTest, ChangesOfTheBaseOrAClipReachTheUsers)
{
    AnimationClip* a = MakeClip("A");
    AnimationClip* c = MakeClip("C");
    AnimatorController* base = MakeController({ a });
    AnimatorOverrideController* controller = MakeOverride();
    controller->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    controller->SetClip("A", PPtr<AnimationClip>(c));
    // The set is requested before the clip sends its notice, because building is the step that
    // registers the clips; SetClip only stores the pair.
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    ProbeComponent* user = AddUser(*controller);
    c->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(Notices(), (std::vector<const void*> { user }));
    // The notice dropped the old set, so this request builds a new one.
    EXPECT_NE(controller->GetAnimationSetBindings(), nullptr);
    Notices().clear();
    DestroySingleObject(base);
    // Both parts of the base tell the override controller, which passes each notice on.
    EXPECT_EQ(Notices(), (std::vector<const void*> { user, user }));
    // The stored reference to the base no longer resolves, so the controller behaves as if it had
    // none.
    EXPECT_EQ(controller->GetAsset(), nullptr);
}

TEST_F(AnimatorOverrideControllerTest, CleanupRemovesEveryPairOfAVanishedOriginal)
{
    AnimationClip* a = MakeClip("A");
    AnimationClip* c = MakeClip("C");
    AnimatorController* base = MakeController({ a });
    AnimatorOverrideController* controller = MakeOverride();
    controller->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    controller->SetClip("A", PPtr<AnimationClip>(c));
    ASSERT_EQ(controller->GetClipPairs().size(), 1u);
    // A second pair of the same original, as stored data may hold.
    AnimatorOverrideController::AnimationClipOverrideVector& pairs = const_cast<AnimatorOverrideController::AnimationClipOverrideVector&>(controller->GetClipPairs());
    pairs.push_back(pairs[0]);
    controller->PerformOverrideClipListCleanup();
    // Both pairs stay: their clips resolve and the base still plays a clip named A. Duplicates
    // alone are no reason to drop a pair.
    EXPECT_EQ(controller->GetClipPairs().size(), 2u);
    // Clip A still exists, but the base no longer lists it, so both pairs fail. Their shared ID is
    // collected twice, and each entry removes one pair.
    AnimatorControllerTestAccess::GetClips(*base).clear();
    controller->PerformOverrideClipListCleanup();
    EXPECT_TRUE(controller->GetClipPairs().empty());
}

TEST_F(AnimatorOverrideControllerTest, ABaseThatLeadsBackIsRefused)
{
    // An empty clip list is enough here, as the test looks only at references, errors and the
    // asset.
    AnimatorController* root = MakeController({});
    AnimatorOverrideController* first = MakeOverride();
    first->SetName("First");
    AnimatorOverrideController* second = MakeOverride();
    second->SetName("Second");
    second->SetAnimatorController(PPtr<RuntimeAnimatorController>(root));
    // The chain is now First, Second, root, and both attempts below would close it into a loop.
    first->SetAnimatorController(PPtr<RuntimeAnimatorController>(second));
    SerializeTest::LogCapture log;
    // Refused at the first step of the walk, where the base is the controller itself.
    first->SetAnimatorController(PPtr<RuntimeAnimatorController>(first));
    // Refused at the second step: First is a different object, but its own base is Second.
    second->SetAnimatorController(PPtr<RuntimeAnimatorController>(first));
    const std::string errors = log.Stop();
    EXPECT_NE(errors.find("'First' cannot use 'First'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("'Second' cannot use 'First'"), std::string::npos) << errors;
    // A refused call leaves the earlier base in place, so each controller keeps the one it was
    // given before.
    EXPECT_EQ(first->GetAnimatorController().GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(second->GetAnimatorController().GetInstanceID(), root->GetInstanceID());
    // Two hops: First asks Second, which asks the root.
    EXPECT_EQ(first->GetAsset(), root->GetAsset());
}
TEST_F(AnimatorOverrideControllerTest, TheStoredFormKeepsTheBaseAndThePairs)
{
    AnimationClip* a = MakeClip("A");
    AnimationClip* c = MakeClip("C");
    AnimatorController* base = MakeController({ a });
    AnimatorOverrideController* source = MakeOverride();
    source->SetName("Override");
    source->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    source->SetClip("A", PPtr<AnimationClip>(c));
    const std::vector<uint8_t> plain = ObjectTransferTest::WriteWith<false>([source](auto& write) { source->VirtualRedirectTransfer(write); });
    const std::vector<uint8_t> swapped = ObjectTransferTest::WriteWith<true>([source](auto& write) { source->VirtualRedirectTransfer(write); });
    // Name (4 + 8 characters), the base reference, a count and one pair of references.
    EXPECT_EQ(plain.size(), 4u + 8u + 8u + 4u + 16u);
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*source);
    // Each round reads into a new controller: first the plain bytes, then the swapped ones, then
    // the plain bytes by way of the type tree. The reader number in each failure message tells
    // which one broke.
    for (int reader = 0; reader < 3; ++reader)
    {
        AnimatorOverrideController* read = MakeOverride();
        bool ok = false;
        if (reader == 0)
            ok = ObjectTransferTest::ReadWith<false>([read](auto& r) { read->VirtualRedirectTransfer(r); }, plain);
        else if (reader == 1)
            ok = ObjectTransferTest::ReadWith<true>([read](auto& r) { read->VirtualRedirectTransfer(r); }, swapped);
        else
            ok = ObjectTransferTest::ReadWithTree(*read, tree, plain);
        ASSERT_TRUE(ok) << reader;
        // These checks compare the stored references and hold before the controller is woken.
        EXPECT_EQ(read->GetAnimatorController().GetInstanceID(), base->GetInstanceID()) << reader;
        ASSERT_EQ(read->GetClipPairs().size(), 1u) << reader;
        EXPECT_EQ(read->GetClipPairs()[0].m_OriginalClip.GetInstanceID(), a->GetInstanceID()) << reader;
        EXPECT_EQ(read->GetClipPairs()[0].m_OverrideClip.GetInstanceID(), c->GetInstanceID()) << reader;
        // Woken, it joins its base's users and plays the override.
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        // The base plays only A, and the pair read back replaces it with C.
        EXPECT_EQ(IDs(read->GetAnimationClips()), (std::vector<int> { c->GetInstanceID() })) << reader;
    }
}
}
