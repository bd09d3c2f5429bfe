// A skinned bar under an optimised Animator, skinned through the real animation interface (the
// main-thread matrices before the Animator has evaluated, the skin-matrix job after), against
// the same bar skinned by bone Transforms at the same pose.
#include "Runtime/Animation/KinetraAnimation.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/KinetraUtility.h"
#include "Runtime/Filters/Deformation/SkinnedMeshTestFixture.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace KinetraAnimationSkinningTests
{
// Builds the same skinned bar twice and expects equal vertices from both. One bar hangs below an
// Animator with a three-node avatar and has no bone Transforms; the other follows two bone
// Transforms set by hand to that avatar's pose. The fixture's helpers make the avatar, a
// controller with one empty clip, the mesh and the two renderers, both placed at kRigPosition. One
// test renders without a controller or an update, so the Animator has no global pose yet; the
// other calls Update between two frames and compares after the second.
const Vector3f kRigPosition(1.0f, 0.5f, 0.0f);

class AnimatorSkinning : public SkinnedMeshFixture
{
protected:
    // Root, Bone0 and Bone1 under it: Bone0 at its bind place, Bone1 turned 90° about z.
    Avatar* MakeBarAvatar()
    {
        using namespace kinetra;
        TOSVector names;
        const char* const paths[3] = { "", "Bone0", "Bone1" };
        skeleton::Skeleton* nodes = skeleton::CreateSkeleton(3, 0, m_Allocator);
        for (int32_t i = 0; i < 3; ++i)
        {
            // Both bones hang directly off node 0, which has no parent (-1). Bone1 is not a child
            // of Bone0, so Bone0's offset does not carry over to it; the reference bones are laid
            // out the same way.
            nodes->m_Node[i].m_ParentId = i == 0 ? -1 : 0;
            // The ID comes from the bone's path and is what the mesh's bone name hashes have to
            // match. The names gathered here go to the avatar together with the constant.
            nodes->m_ID[i] = ProccessString(names, KorvaStr(paths[i]));
        }
        skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(nodes, m_Allocator);
        const Vector3f bind0 = SkinnedBar::BindPosition(0);
        // Node 1 gets a translation and node 2 a rotation; the rest stays as CreateSkeletonPose
        // left it. A change here needs the same change in MakeReferenceBar, or the two bars part.
        pose->m_X[1].t = math::float4(bind0.x, bind0.y, bind0.z, 0.0f);
        // 90° about z is the quaternion (0, 0, 0.7071, 0.7071), copied below in x, y, z, w order.
        const Quaternionf turned = SkinnedTestRotationZ(90.0f);
        pose->m_X[2].q = math::float4(turned.x, turned.y, turned.z, turned.w);
        animation::AvatarConstant* constant = animation::CreateAvatarConstant(nodes, pose, pose, nullptr, nullptr, -1, math::xform(), m_Allocator);
        Avatar* avatar = Make<Avatar>(kAvatarClassID);
        avatar->SetName("Bar");
        avatar->SetAsset(constant, names);
        return avatar;
    }

    // One layer playing one clip without curves: enough for the Animator to evaluate and write.
    AnimatorController* MakeController()
    {
        using namespace kinetra;
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->SetName("Still");
        AnimationClipTestAccess::GiveMuscleClip(*clip, {});
        animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(0, m_Allocator);
        statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, 1, 2, 0, true, m_Allocator);
        statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, m_Allocator);
        animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, m_Allocator);
        // Full weight is set by hand, so the single layer counts in the result.
        layer->m_DefaultWeight = 1.0f;
        // The clip drives no values, so the value layout has zero entries; the default values
        // below are created from the same layout to agree with it.
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, m_Allocator);
        animation::ControllerConstant* constant =
            animation::CreateControllerConstant(1, &layer, 1, &machine, values, CreateValueArray(values, m_Allocator), m_Allocator);
        AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
        controller->SetName("Still");
        AnimatorControllerTestAccess::SetController(*controller, constant, 0);
        AnimatorControllerTestAccess::GetClips(*controller).push_back(PPtr<AnimationClip>(clip));
        // Awake comes last because the controller constant and the clip list have to be in place
        // by then.
        controller->AwakeFromLoad(kAwakeLoadedFromDisk);
        return controller;
    }

    // The bar mesh naming its bones by their paths below the avatar root.
    Mesh* MakeNamedBarMesh()
    {
        Mesh* mesh = MakeBarMesh();
        // Entry i names bone i of the mesh, so the order must follow the mesh's bone order. With
        // no bone Transforms on the renderer, these hashes are its link to the avatar's nodes.
        const uint32_t hashes[2] = { kinetra::processCRC32("Bone0"), kinetra::processCRC32("Bone1") };
        mesh->SetBoneNameHashes(hashes, 2);
        return mesh;
    }

    // An optimised Animator at the rig position with a bone-less renderer below it.
    SkinnedMeshRenderer* MakeAnimatedBar(Animator*& animator, AnimatorController* controller)
    {
        // A null controller is allowed and gives an Animator that has an avatar but nothing to
        // play. The animator is handed back through the reference parameter so that a test can
        // update it.
        Transform* rig = MakeBone("Rig", kRigPosition);
        rig->GetGameObjectPtr()->Activate();
        animator = Make<Animator>(kAnimatorClassID);
        animator->Reset();
        animator->SetAvatar(MakeBarAvatar());
        animator->SetRuntimeAnimatorController(controller);
        animator->SetHasTransformHierarchy(false);
        // The Animator joins the game object after its avatar, controller and hierarchy flag are
        // set, so it is already configured when it becomes part of the active rig.
        rig->GetGameObjectPtr()->AddComponentInternal(animator);
        SkinnedMeshRenderer* renderer = MakeSkinned(MakeNamedBarMesh(), {}, "Skin", Vector3f::zero, false);
        // Parenting and then zeroing the local position puts the skin exactly at the rig, where
        // the reference renderer is created. The renderer is activated after that, already in its
        // place.
        renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetParent(rig, 0);
        renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalPosition(Vector3f::zero);
        renderer->GetGameObjectPtr()->Activate();
        return renderer;
    }

    // The same bar skinned by bone Transforms posed as the avatar is, renderer at the same place.
    SkinnedMeshRenderer* MakeReferenceBar()
    {
        // These positions are the avatar's node positions with the rig offset added: Bone0 at the
        // rig plus its bind place, Bone1 at the rig itself because its node has no translation.
        std::vector<Transform*> bones = { MakeBone("RefBone0", kRigPosition + SkinnedBar::BindPosition(0)), MakeBone("RefBone1", kRigPosition) };
        bones[1]->SetLocalRotation(SkinnedTestRotationZ(90.0f));
        for (Transform* bone : bones)
            bone->GetGameObjectPtr()->Activate();
        return MakeSkinned(MakeBarMesh(), bones, "RefSkin", kRigPosition);
    }

    // Returns void because the ASSERT macros of gtest require it. The text in what tells which
    // skinning path failed.
    static void ExpectSameVertices(const SkinnedMeshRenderer& animated, const SkinnedMeshRenderer& reference, const std::string& what)
    {
        const SkinningTestVBO* a = BufferOf(animated);
        const SkinningTestVBO* b = BufferOf(reference);
        ASSERT_NE(a, nullptr) << what;
        ASSERT_NE(b, nullptr) << what;
        for (unsigned int v = 0; v < (unsigned int)SkinnedBar::kVertexCount; ++v)
        {
            const Vector3f p = a->Position(v), q = b->Position(v);
            EXPECT_NEAR(p.x, q.x, 1e-5f) << what << ", vertex " << v;
            EXPECT_NEAR(p.y, q.y, 1e-5f) << what << ", vertex " << v;
            EXPECT_NEAR(p.z, q.z, 1e-5f) << what << ", vertex " << v;
        }
    }

    // Holds the skeleton, pose and constants built by the helpers, 65536 being the size it is
    // created with.
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
};

TEST_F(AnimatorSkinning, BeforeItsFirstEvaluationTheAnimatorSkinsFromTheDefaultPose)
{
    Animator* animator = nullptr;
    SkinnedMeshRenderer* animated = MakeAnimatedBar(animator, nullptr);
    SkinnedMeshRenderer* reference = MakeReferenceBar();
    Frame({ animated, reference });
    Frame({ animated, reference });
    // Checked after both frames, so it also shows that rendering did not evaluate the Animator.
    // Without this the test could pass through the job path instead.
    ASSERT_EQ(animator->GetGlobalSpaceSkeletonPose(), nullptr);
    ExpectSameVertices(*animated, *reference, "main-thread matrices");
    // The upper quad turned: the animator's pose is not the rest pose.
    EXPECT_NEAR(BufferOf(*animated)->Position(6).x, -0.8f, 1e-5f);
}

TEST_F(AnimatorSkinning, AfterTheWriteStepTheSkinJobGivesTheSameVertices)
{
    Animator* animator = nullptr;
    SkinnedMeshRenderer* animated = MakeAnimatedBar(animator, MakeController());
    SkinnedMeshRenderer* reference = MakeReferenceBar();
    // This frame runs before the update, so the same renderer goes from having no global pose to
    // having one.
    Frame({ animated, reference });
    animator->Update(0.1f);
    ASSERT_NE(animator->GetGlobalSpaceSkeletonPose(), nullptr);
    Frame({ animated, reference });
    ExpectSameVertices(*animated, *reference, "skin-matrix job");
    // A fixed number besides the comparison: two bars that were both left unturned would agree
    // with each other but fail here.
    EXPECT_NEAR(BufferOf(*animated)->Position(6).x, -0.8f, 1e-5f);
}
}
