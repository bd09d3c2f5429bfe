// The Animator component: its stored form, the data set's life with its avatar and controller,
// the avatar root, manager membership and culling by renderers.
#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Tests/Framework/TestLogCapture.h"

namespace AnimatorTests
{
using AnimatorTest::AnimatorFixture;

// Takes animators through setup, storage, activation, list changes and culling, and checks what
// each step leaves behind. IsAvatarInitialize tells whether the avatar part of the data set
// exists, IsInitialize whether the animator can evaluate with a controller. Clears of the set are
// counted through an event callback into one global counter, which a test zeroes before it
// subscribes. List membership is read from the manager's two arrays and from the indices the
// animator keeps, which have to agree. Visibility is driven by sending events to renderers, and
// the skinned mesh test swaps the global animation interface for a counting one.
class AnimatorComponent : public AnimatorFixture
{
};

// Through the object's transfer slots (other test headers have their own WriteObject).
template<bool kSwap>
std::vector<uint8_t> StoreAnimator(Animator& animator)
{
    // The lambda is generic because the writer's type depends on kSwap; one body then serves both
    // byte orders.
    return ObjectTransferTest::WriteWith<kSwap>([&animator](auto& write) { animator.VirtualRedirectTransfer(write); });
}

// kSwap must be the one the bytes were stored with. The result is what ReadWith reports about the
// read.
template<bool kSwap>
bool LoadAnimator(Animator& animator, const std::vector<uint8_t>& bytes)
{
    return ObjectTransferTest::ReadWith<kSwap>([&animator](auto& read) { animator.VirtualRedirectTransfer(read); }, bytes);
}

// A global, because the callback is registered with null user data and has nowhere else to count.
// It keeps its value between tests, so each test that reads it sets it to 0 first.
int gClearEvents = 0;
void CountClearEvents(void*, void*, int event)
{
    if (event == kAnimatorClearEvent)
        ++gClearEvents;
}

TEST_F(AnimatorComponent, StoredFormIsVersion2WithThreeUnalignedFlags)
{
    Transform* root = Node("Hero");
    Avatar* avatar = MakeGenericAvatar();
    AnimatorController* controller = MakeController({ MakeClip("Walk") });
    Animator* source = AddAnimator(*root, controller, avatar);
    // This value and the next two are the opposite of what Reset sets, so the round trip cannot
    // pass merely because the copy kept its defaults.
    source->SetCullingMode(Animator::kCullingModeBasedOnRenderers);
    source->SetApplyRootMotion(false);
    source->SetAnimatePhysics(true);

    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*source);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> names;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
    {
        names.push_back(child->m_Name.c_str());
        const std::string name = child->m_Name.c_str();
        if (name == "m_ApplyRootMotion" || name == "m_AnimatePhysics" || name == "m_HasTransformHierarchy")
        {
            EXPECT_EQ(std::string(child->m_Type.c_str()), "bool") << name;
            // Exact equality also rules out any further flag on these fields, such as one that
            // asks for alignment after them.
            EXPECT_EQ(child->m_MetaFlag, kMetaDontAnimate) << name;
        }
    }
    const std::vector<std::string> expected = { "m_GameObject", "m_Enabled", "m_Avatar", "m_Controller", "m_CullingMode", "m_ApplyRootMotion",
        "m_AnimatePhysics", "m_HasTransformHierarchy" };
    // The order counts as much as the names: fields are written in this order, and the byte
    // offsets checked below rest on it.
    EXPECT_EQ(names, expected);

    // The byte order arrives as a type, since the value of an ordinary bool parameter could not
    // serve as a template argument.
    const auto write = [&](auto swap) {
        constexpr bool kSwap = decltype(swap)::value;
        const std::vector<uint8_t> bytes = StoreAnimator<kSwap>(*source);
        // Game object 8, enabled 1 and its alignment 3, two references 16, culling mode 4 and the
        // three flags with nothing after them.
        EXPECT_EQ(bytes.size(), 35u);
        // EXPECT_EQ lets the test go on after a mismatch, so the size is tested again before the
        // bytes are indexed.
        if (bytes.size() == 35u)
        {
            // The fields before the flags take 8 + 4 + 16 + 4 = 32 bytes, so the flags sit at 32,
            // 33 and 34: root motion off, animate physics on, transform hierarchy on.
            EXPECT_EQ(bytes[32], 0u);
            EXPECT_EQ(bytes[33], 1u);
            EXPECT_EQ(bytes[34], 1u);
        }
        Animator* copy = Make<Animator>(kAnimatorClassID);
        // A failed ASSERT returns from the lambda only, so the other byte order is still tried.
        ASSERT_TRUE(LoadAnimator<kSwap>(*copy, bytes));
        EXPECT_EQ(copy->GetAvatar(), avatar);
        EXPECT_EQ(copy->GetRuntimeAnimatorController(), controller);
        EXPECT_EQ(copy->GetCullingMode(), Animator::kCullingModeBasedOnRenderers);
        EXPECT_FALSE(copy->GetApplyRootMotion());
        EXPECT_TRUE(copy->GetAnimatePhysics());
        EXPECT_TRUE(copy->GetHasTransformHierarchy());
        const TypeTree copyTree = ObjectTransferTest::GenerateObjectTree(*copy);
        // This read goes by the type tree and gets unswapped bytes in both runs, whatever kSwap
        // is.
        EXPECT_TRUE(ObjectTransferTest::ReadWithTree(*copy, copyTree, StoreAnimator<false>(*source)));
    };
    write(std::false_type());
    write(std::true_type());
}

TEST_F(AnimatorComponent, ResetRestoresTheStoredDefaults)
{
    Animator* animator = Make<Animator>(kAnimatorClassID);
    // The fields are moved away from their defaults first, so that Reset has something to undo.
    animator->SetCullingMode(Animator::kCullingModeBasedOnRenderers);
    animator->SetApplyRootMotion(false);
    animator->SetAnimatePhysics(true);
    animator->Reset();
    EXPECT_EQ(animator->GetCullingMode(), Animator::kCullingModeAlwaysAnimate);
    EXPECT_TRUE(animator->GetApplyRootMotion());
    EXPECT_FALSE(animator->GetAnimatePhysics());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    // An index of -1 means membership in neither list. The animator has no game object here, and
    // Reset must not register it.
    EXPECT_EQ(animator->GetAnimatorManagerIndex(), -1);
    EXPECT_EQ(animator->GetFixedAnimatorManagerIndex(), -1);
}

TEST_F(AnimatorComponent, WithoutAControllerItLoadsButNeverJoinsAList)
{
    Transform* root = Node("Hero");
    Animator* stored = AddAnimator(*root, nullptr, MakeGenericAvatar());
    const std::vector<uint8_t> bytes = StoreAnimator<false>(*stored);
    Transform* other = Node("Other");
    Animator* loaded = Make<Animator>(kAnimatorClassID);
    ASSERT_TRUE(LoadAnimator<false>(*loaded, bytes));
    // The stored bytes include a game object reference, so the loaded animator is given an object
    // of its own before it awakes.
    other->GetGameObjectPtr()->AddComponentInternal(loaded);
    loaded->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FALSE(loaded->IsInManagerList());
    EXPECT_FALSE(stored->IsInManagerList());
    // The avatar part is there; without a controller it never evaluates.
    EXPECT_TRUE(loaded->IsAvatarInitialize());
    EXPECT_FALSE(loaded->IsInitialize());
    // Both animators of this test lack a controller, so the lists must be empty altogether and not
    // merely lack the loaded one.
    EXPECT_TRUE(GetAnimatorManager().GetAnimators().empty());
    EXPECT_TRUE(GetAnimatorManager().GetFixedAnimators().empty());
}

TEST_F(AnimatorComponent, ADataSetIsBuiltFromAvatarAndControllerAndSurvivesSettingTheSameAgain)
{
    Transform* root = Node("Hero");
    AddGenericBones(*root);
    Avatar* avatar = MakeGenericAvatar();
    AnimatorController* controller = MakeController({ MakeClip("Walk") });
    Animator* animator = AddAnimator(*root, controller, avatar);
    ASSERT_TRUE(animator->IsInitialize());
    EXPECT_EQ(animator->GetDataSet().m_AvatarConstant, avatar->GetAsset());
    // The constant belongs to the avatar asset and is only borrowed, so clearing the data set must
    // not free it. Without an avatar the flag is the other way round.
    EXPECT_FALSE(animator->GetDataSet().m_OwnsAvatarConstant);
    EXPECT_EQ(animator->GetDataSet().m_ControllerConstant, controller->GetAsset());

    gClearEvents = 0;
    animator->AddEvent(&CountClearEvents, nullptr);
    const kinetra::animation::AvatarMemory* memory = animator->GetDataSet().m_AvatarMemory;
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    // An allocator may hand out the same address again after a rebuild, so the unchanged pointer
    // is backed up by the clear count of 0 below.
    EXPECT_EQ(animator->GetDataSet().m_AvatarMemory, memory);
    EXPECT_EQ(gClearEvents, 0);

    // A changed controller clears the set, telling listeners; the next pass rebuilds it.
    controller->NotifyObjectUsers(kDidModifyAnimatorController);
    EXPECT_FALSE(animator->IsAvatarInitialize());
    EXPECT_EQ(gClearEvents, 1);
    // The message above only cleared the set; this pass builds it again. It takes an array of
    // animators, here the address of a single pointer with a count of 1.
    Animator::UpdateAvatars(&animator, 1, 0.1f, true, false);
    EXPECT_TRUE(animator->IsInitialize());
    // So does a changed avatar.
    // The rebuild cleared first, and told them again.
    EXPECT_EQ(gClearEvents, 2);
    avatar->GetObjectUsers().SendMessage(kDidModifyAvatar);
    EXPECT_FALSE(animator->IsAvatarInitialize());
    EXPECT_EQ(gClearEvents, 3);
    // Unsubscribed before TearDown destroys the animator, so that its end no longer reaches the
    // counter.
    animator->RemoveEvent(&CountClearEvents, nullptr);
}

TEST_F(AnimatorComponent, WithoutAnAvatarItOwnsAnEmptyConstant)
{
    Transform* root = Node("Hero");
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    ASSERT_TRUE(animator->IsInitialize());
    // There is no asset to borrow from, so the set holds a constant of its own and the flag marks
    // it as the owner. With no skeleton in it, the root bone index is -1 and the avatar root falls
    // back to the animator's transform.
    EXPECT_TRUE(animator->GetDataSet().m_OwnsAvatarConstant);
    const kinetra::animation::AvatarConstant* constant = animator->GetDataSet().m_AvatarConstant;
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    EXPECT_FALSE(animator->IsHuman());
    EXPECT_EQ(animator->GetAvatarRoot(), root);
}

TEST_F(AnimatorComponent, TheAvatarRootIsFoundBelowTheAnimatorOrIsItsOwnTransform)
{
    Transform* root = Node("Hero");
    Transform* model = Node("Model", root);
    AddGenericBones(*model);
    Animator* animator = AddAnimator(*root, nullptr, MakeGenericAvatar());
    // The avatar's paths start at Hips, and Hips lies under Model, not directly under Hero. Model
    // is thus the transform from which Hips/Spine/Chest can be followed.
    EXPECT_EQ(animator->GetAvatarRoot(), model);

    // Nothing named as the avatar's nodes.
    Transform* bare = Node("Bare");
    Node("Pelvis", bare);
    Animator* unmatched = AddAnimator(*bare, nullptr, MakeGenericAvatar());
    EXPECT_EQ(unmatched->GetAvatarRoot(), bare);
}

TEST_F(AnimatorComponent, ANonActiveGameObjectBuildsNothing)
{
    Transform* root = Node("Hero");
    // Deactivated before the animator is added, so that the component never sees an active object.
    // The controller is there, which leaves the inactive object as the only reason for building
    // nothing.
    root->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    EXPECT_FALSE(animator->IsAvatarInitialize());
    EXPECT_FALSE(animator->IsInManagerList());
}

TEST_F(AnimatorComponent, AnimatePhysicsMovesAnEligibleAnimatorBetweenTheLists)
{
    AnimatorController* controller = MakeController({ MakeClip("Walk") });
    Animator* animator = AddAnimator(*Node("Hero"), controller);
    AnimatorManager& manager = GetAnimatorManager();
    // The only eligible animator takes slot 0. The flag selects one of two lists, so the other
    // index has to be -1 at each step below.
    ASSERT_EQ(animator->GetAnimatorManagerIndex(), 0);
    EXPECT_EQ(animator->GetFixedAnimatorManagerIndex(), -1);

    animator->SetAnimatePhysics(true);
    EXPECT_EQ(animator->GetAnimatorManagerIndex(), -1);
    EXPECT_EQ(animator->GetFixedAnimatorManagerIndex(), 0);
    EXPECT_TRUE(manager.GetAnimators().empty());
    ASSERT_EQ(manager.GetFixedAnimators().size(), 1u);
    animator->SetAnimatePhysics(false);
    EXPECT_EQ(animator->GetAnimatorManagerIndex(), 0);
    EXPECT_EQ(animator->GetFixedAnimatorManagerIndex(), -1);

    // Disabled: in neither list, whichever way the flag goes.
    animator->SetEnabled(false);
    // The loop ends on true, and the flag is kept while the animator is disabled. That is why
    // enabling it afterwards puts it in the fixed list.
    for (bool animatePhysics : { true, false, true })
    {
        animator->SetAnimatePhysics(animatePhysics);
        EXPECT_EQ(animator->GetAnimatorManagerIndex(), -1);
        EXPECT_EQ(animator->GetFixedAnimatorManagerIndex(), -1);
    }
    EXPECT_TRUE(manager.GetAnimators().empty());
    EXPECT_TRUE(manager.GetFixedAnimators().empty());
    animator->SetEnabled(true);
    EXPECT_EQ(animator->GetFixedAnimatorManagerIndex(), 0);

    // Losing the controller leaves the list.
    animator->SetRuntimeAnimatorController(nullptr);
    // The component is still enabled and its object active, so the missing controller alone ends
    // its eligibility.
    EXPECT_FALSE(animator->IsInManagerList());
    EXPECT_TRUE(manager.GetFixedAnimators().empty());
}

TEST_F(AnimatorComponent, RemovingFromTheMiddleMovesTheLastIntoTheSlot)
{
    AnimatorController* controller = MakeController({ MakeClip("Walk") });
    Animator* a = AddAnimator(*Node("A"), controller);
    Animator* b = AddAnimator(*Node("B"), controller);
    Animator* c = AddAnimator(*Node("C"), controller);
    const AnimatorManager& manager = GetAnimatorManager();
    ASSERT_EQ(manager.GetAnimators().size(), 3u);
    // The list is A, B, C at slots 0, 1 and 2. Taking B out moves C from slot 2 to slot 1, and C's
    // own index must follow, or a later removal of C would look in the wrong slot.
    b->SetEnabled(false);
    ASSERT_EQ(manager.GetAnimators().size(), 2u);
    EXPECT_EQ(manager.GetAnimators()[0], a);
    EXPECT_EQ(manager.GetAnimators()[1], c);
    EXPECT_EQ(c->GetAnimatorManagerIndex(), 1);
    EXPECT_EQ(b->GetAnimatorManagerIndex(), -1);
    // Destroying one removes it as well.
    DestroyObjectHighLevel(a);
    // A held slot 0, so C moves once more, from 1 to 0. The pointer to A is dead from here on and
    // must not be used.
    ASSERT_EQ(manager.GetAnimators().size(), 1u);
    EXPECT_EQ(manager.GetAnimators()[0], c);
    EXPECT_EQ(c->GetAnimatorManagerIndex(), 0);
}

TEST_F(AnimatorComponent, DeactivationClearsTheDataSetAndActivationRebuildsIt)
{
    Transform* root = Node("Hero");
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    ASSERT_TRUE(animator->IsInitialize());
    gClearEvents = 0;
    animator->AddEvent(&CountClearEvents, nullptr);
    root->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(animator->IsAvatarInitialize());
    EXPECT_FALSE(animator->IsInManagerList());
    EXPECT_EQ(gClearEvents, 1);
    // Activation builds the set at once. No update pass is needed in between, unlike after a
    // changed controller or avatar.
    root->GetGameObjectPtr()->Activate();
    EXPECT_TRUE(animator->IsInitialize());
    EXPECT_TRUE(animator->IsInManagerList());
    animator->RemoveEvent(&CountClearEvents, nullptr);
}

TEST_F(AnimatorComponent, TransformChangesReachTheAvatarTransform)
{
    Transform* root = Node("Hero");
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    ASSERT_TRUE(animator->IsInitialize());
    // No update runs between the move and the read below, so the move itself has to carry the
    // position into the avatar memory.
    root->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const math::float4 t = animator->GetDataSet().m_AvatarMemory->m_AvatarX.t;
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
}

TEST_F(AnimatorComponent, PerformanceHintsSayWhetherItIsInitialised)
{
    Animator* idle = AddAnimator(*Node("Idle"));
    EXPECT_EQ(std::string(idle->GetPerformanceHints().c_str()), "Not initialized");
    Animator* bound = AddAnimator(*Node("Bound"), MakeController({ MakeClip("Walk") }));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The text after the prefix is left open.
    EXPECT_EQ(std::string(bound->GetPerformanceHints().c_str()).rfind("Instance memory: ", 0), 0u);
}

TEST_F(AnimatorComponent, WarningsAreLoggedOnlyWhileEnabled)
{
    Animator* animator = AddAnimator(*Node("Hero"));
    TestLogCapture log;
    // Nothing in the test has switched warnings on, so this message also pins down that they are
    // on by default.
    animator->WarningStringIfLoggingActive("first");
    animator->SetLogWarnings(false);
    animator->WarningStringIfLoggingActive("second");
    EXPECT_TRUE(log.Contains("first"));
    EXPECT_FALSE(log.Contains("second"));
}

// Culling ---------------------------------------------------------------------------------------

class AnimatorCulling : public AnimatorFixture
{
protected:
    // Gives the transform a mesh renderer without a mesh. Nothing is drawn: the tests send the
    // visibility events themselves. Reset comes before the component is added, in the same order
    // as in AddAnimator.
    Renderer* AddRenderer(Transform& transform)
    {
        Renderer* renderer = Make<Renderer>(kMeshRendererClassID);
        renderer->Reset();
        transform.GetGameObjectPtr()->AddComponentInternal(renderer);
        return renderer;
    }
};

TEST_F(AnimatorCulling, AlwaysAnimateIsVisibleAndWatchesNoRenderer)
{
    Transform* root = Node("Hero");
    AddRenderer(*Node("Body", root));
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    EXPECT_TRUE(animator->GetVisible());
    // In this mode visibility does not depend on the renderer below, so the animator must not
    // subscribe to it either.
    EXPECT_TRUE(animator->GetContainedRenderers().empty());
    // Modes other than 1 act as always animate.
    animator->SetCullingMode((Animator::CullingMode)7);
    EXPECT_TRUE(animator->GetVisible());
}

TEST_F(AnimatorCulling, BasedOnRenderersWatchesTheHierarchyDepthFirst)
{
    Transform* root = Node("Hero");
    Transform* body = Node("Body", root);
    // Inner is created before the renderer on its parent. The expected order of outer, inner,
    // second therefore cannot come from creation order, only from a walk that takes a parent
    // before its children and a whole branch before the next sibling.
    Renderer* inner = AddRenderer(*Node("Inner", body));
    Renderer* outer = AddRenderer(*body);
    Renderer* second = AddRenderer(*Node("Second", root));
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    animator->SetCullingMode(Animator::kCullingModeBasedOnRenderers);
    const std::vector<Renderer*> expected = { outer, inner, second };
    EXPECT_EQ(std::vector<Renderer*>(animator->GetContainedRenderers().begin(), animator->GetContainedRenderers().end()), expected);
    // None of the three renderers has reported itself visible yet, so the animator starts out
    // invisible.
    EXPECT_FALSE(animator->GetVisible());
    for (Renderer* renderer : expected)
        EXPECT_TRUE(renderer->HasEvent(&Animator::AnimatorVisibilityCallback, animator));

    // Visible while any is, invisible when the last goes.
    outer->InvokeEvent(kBecameVisibleEvent);
    EXPECT_TRUE(animator->GetVisible());
    outer->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_FALSE(animator->GetVisible());

    // A deleted renderer leaves the list: the last one takes its place.
    DestroySingleObject(outer);
    // The list was outer, inner, second. Removing slot 0 moves second from slot 2 into it, which
    // gives second, inner, so depth-first order holds only until the first removal.
    const std::vector<Renderer*> rest = { second, inner };
    EXPECT_EQ(std::vector<Renderer*>(animator->GetContainedRenderers().begin(), animator->GetContainedRenderers().end()), rest);

    // Back to always animate drops every subscription.
    animator->SetCullingMode(Animator::kCullingModeAlwaysAnimate);
    EXPECT_TRUE(animator->GetContainedRenderers().empty());
    // The callback is registered with the animator as its user data. A subscription left behind
    // would go on calling into an animator that no longer watches the renderer.
    EXPECT_FALSE(inner->HasEvent(&Animator::AnimatorVisibilityCallback, animator));
    EXPECT_TRUE(animator->GetVisible());
}

TEST_F(AnimatorCulling, WithoutRenderersItStaysInvisibleUntilOneIsAdded)
{
    Transform* root = Node("Hero");
    Animator* animator = AddAnimator(*root, MakeController({ MakeClip("Walk") }));
    animator->SetCullingMode(Animator::kCullingModeBasedOnRenderers);
    // An empty renderer list counts as invisible, not as visible for want of anything to ask.
    EXPECT_FALSE(animator->GetVisible());
    EXPECT_TRUE(animator->GetContainedRenderers().empty());
    Renderer* renderer = AddRenderer(*root);
    // Adding the component was enough to refresh the list; the culling mode is not set again. The
    // ASSERT also guards the access to slot 0 below.
    ASSERT_EQ(animator->GetContainedRenderers().size(), 1u);
    EXPECT_EQ(animator->GetContainedRenderers()[0], renderer);
    root->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    // Deactivation empties the list and removes the callback, although the renderer itself still
    // exists.
    EXPECT_TRUE(animator->GetContainedRenderers().empty());
    EXPECT_FALSE(renderer->HasEvent(&Animator::AnimatorVisibilityCallback, animator));
}

// Counts the bone lookups a skinned mesh makes when it binds to its animator.
class CountingAnimation : public IAnimation
{
public:
    const void* GetGlobalSpaceSkeletonPose(const Korva::Component&) override { return nullptr; }
    bool CalculateWorldSpaceMatricesMainThread(Korva::Component&, const uint16_t*, size_t, Matrix4x4f*) override { return false; }
    CalculateAnimatorSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() override { return nullptr; }
    // Reports success with every index set to 0, which is a full answer for a mesh with a single
    // bone hash. Each call counts once, however many hashes it brings.
    bool PathHashesToIndices(Korva::Component&, const uint32_t*, size_t count, uint16_t* indices) override
    {
        ++lookups;
        for (size_t i = 0; i < count; ++i)
            indices[i] = 0;
        return true;
    }
    int lookups = 0;
};

TEST_F(AnimatorComponent, ASkinnedMeshBelowRebindsAfterTheDataSetIsCleared)
{
    CountingAnimation animation;
    // The counting object lives on this function's stack while the global interface points to it,
    // so the installed one is remembered and put back at the end. The checks in between are all
    // EXPECT, because a failed ASSERT would return before that.
    IAnimation* installed = GetAnimationInterface();
    SetAnimationInterface(&animation);
    Transform* root = Node("Hero");
    AnimatorController* controller = MakeController({ MakeClip("Walk") });
    Animator* animator = AddAnimator(*root, controller);
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    mesh->Reset();
    Matrix4x4f bindpose;
    // One identity bind pose and one name hash describe a mesh with a single bone, so the two
    // counts match.
    bindpose.SetIdentity();
    mesh->SetBindposes(&bindpose, 1);
    const uint32_t boneHash = kinetra::processCRC32("Bone");
    mesh->SetBoneNameHashes(&boneHash, 1);
    SkinnedMeshRenderer* skin = Make<SkinnedMeshRenderer>(kSkinnedMeshRendererClassID);
    skin->Reset();
    Node("Skin", root)->GetGameObjectPtr()->AddComponentInternal(skin);
    skin->SetMesh(mesh);

    EXPECT_EQ(skin->GetAnimator(), animator);
    skin->GetSkeletonIndices();
    // Adding the skin and setting its mesh may already have caused lookups, so the count is taken
    // as a base and later checks are relative to it.
    const int bound = animation.lookups;
    EXPECT_GE(bound, 1);
    // Cached: no new lookup while the animator keeps its data.
    skin->GetSkeletonIndices();
    EXPECT_EQ(animation.lookups, bound);
    // A changed controller clears the animator's data; the mesh binds again on its next use.
    controller->NotifyObjectUsers(kDidModifyAnimatorController);
    // No update pass has rebuilt the animator's data at this point. The clear alone must make the
    // mesh drop its cached indices and ask again, exactly once.
    skin->GetSkeletonIndices();
    EXPECT_EQ(animation.lookups, bound + 1);
    SetAnimationInterface(installed);
}
}
