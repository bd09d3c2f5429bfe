// Transform hierarchy optimisation: flattening the bones under the avatar root and pruning the
// GameObjects that carry nothing, and the reverse from the Avatar's skeleton, name table and
// default pose. Main thread only: GameObjects are created, re-parented and destroyed.
#include "Runtime/Animation/OptimizeTransformHierarchy.h"

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace
{
// The Animator of the GameObject when it can be optimised (an Avatar that loads), with that
// Avatar and its avatar root.
struct AnimatorTarget
{
    // The three are set together by FindOptimizableAnimator and count only when it returned true:
    // an Animator that is not optimisable leaves animator set and the other two null.
    Animator* animator = nullptr;
    Avatar* avatar = nullptr;
    Transform* avatarRoot = nullptr;
};

// Fills the target step by step and stops at the first thing missing. The callers look at nothing
// but the result, so every refusal has to come back as false.
bool FindOptimizableAnimator(Korva::GameObject& gameObject, AnimatorTarget& target)
{
    target.animator = gameObject.GetComponentT<Animator>();
    if (target.animator == nullptr || !target.animator->IsOptimizable())
        return false;
    target.avatar = target.animator->GetAvatar();
    target.avatarRoot = target.animator->GetAvatarRoot();
    return target.avatar != nullptr && target.avatarRoot != nullptr;
}

// Raw pointers, valid only until the GameObjects that own the Transforms are destroyed.
typedef std::vector<Transform*> TransformList;

// Lists a Transform before its children and each child's whole subtree before the next child, so a
// parent's index is always lower than its children's. RemoveUnnecessaryTransforms depends on that
// order when it walks the list backwards.
void CollectPreOrder(Transform& transform, TransformList& list)
{
    list.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPreOrder(*transform.GetChild(i), list);
}

// Adds nothing when the root has no GameObject, so the callers' loops then simply do not run.
void SkinnedRenderersBelow(Transform& root, dynamic_array<Korva::Component*>& renderers)
{
    if (Korva::GameObject* gameObject = root.GetGameObjectPtr())
        GetComponentsInChildren(*gameObject, true, kSkinnedMeshRendererClassID, renderers);
}

// The count includes the Transform itself, so 1 means a bare node and 2 or more means that
// something else lives on it.
bool HasOtherComponents(const Korva::GameObject& gameObject)
{
    return gameObject.GetComponentCount() > 1;
}

// The node's path below the avatar root, empty when the name table has none.
KorvaStr NodePath(const TOSVector& names, uint32_t id)
{
    const TOSVector::const_iterator found = names.find(id);
    return found != names.end() ? found->second : KorvaStr();
}
} // namespace

// Takes child 0 each time because SetParent removes it from this Transform and the next child
// moves up; a rising index would skip every second one. A child is moved before its own children,
// which gives the pre-order. newParent must not be transform itself, or the child count would
// never fall and the loop would not end.
void FlattenHierarchyRecurse(Transform& transform, Transform& newParent)
{
    while (transform.GetChildrenCount() > 0)
    {
        Transform* child = transform.GetChild(0);
        child->SetParent(&newParent, Transform::kKeepWorldPose);
        FlattenHierarchyRecurse(*child, newParent);
    }
}

// Works on one pre-order list: mark what a rule keeps, spread the marks to the ancestors, then
// destroy the rest. The GameObject passed in is judged like the others, so it goes too when it is
// bare and nothing below it is kept.
void RemoveUnnecessaryTransforms(Korva::GameObject& gameObject, const HumanDescription* description, const KorvaStr* names, size_t count, bool keepSkinnedBones)
{
    Transform* top = gameObject.GetComponentT<Transform>();
    if (top == nullptr)
        return;
    TransformList transforms;
    CollectPreOrder(*top, transforms);
    // Turns a Transform found by path, bone list or parent link back into its place in the list
    // and in the keep flags.
    std::map<const Transform*, size_t> indexOf;
    for (size_t i = 0; i < transforms.size(); ++i)
        indexOf[transforms[i]] = i;
    std::vector<bool> keep(transforms.size(), false);
    // Null pointers and Transforms outside this hierarchy are not in the map and are ignored. The
    // callers count on it for paths that find nothing, empty bone slots and the parent of the top.
    auto keepTransform = [&](const Transform* transform) {
        const std::map<const Transform*, size_t>::const_iterator found = indexOf.find(transform);
        if (found != indexOf.end())
            keep[found->second] = true;
    };

    for (size_t i = 0; i < transforms.size(); ++i)
    {
        const Korva::GameObject* owner = transforms[i]->GetGameObjectPtr();
        keep[i] = owner != nullptr && HasOtherComponents(*owner);
        if (description == nullptr || keep[i] || owner == nullptr)
            continue;
        // Human bones are matched by plain GameObject name, not by path, so every node that bears
        // the name is kept.
        const char* name = owner->GetName();
        for (const HumanBone& bone : description->m_Human)
            if (bone.m_BoneName == name)
                keep[i] = true;
        // The test for an empty name stops an unset root-motion bone from matching a GameObject
        // whose name is empty.
        if (!keep[i] && !description->m_RootMotionBoneName.empty() && description->m_RootMotionBoneName == name)
            keep[i] = true;
    }
    for (size_t n = 0; n < count && names != nullptr; ++n)
        keepTransform(FindRelativeTransformWithPath(top, names[n].c_str()));
    if (keepSkinnedBones)
    {
        dynamic_array<Korva::Component*> renderers(kMemTempAlloc);
        GetComponentsInChildren(gameObject, true, kSkinnedMeshRendererClassID, renderers);
        for (Korva::Component* component : renderers)
            for (const PPtr<Transform>& bone : static_cast<SkinnedMeshRenderer*>(component)->GetBones())
                keepTransform(static_cast<Transform*>(bone));
    }

    // Reverse pre-order visits every child before its parent, so one pass keeps whole chains.
    for (size_t i = transforms.size(); i-- > 0;)
        if (keep[i])
            keepTransform(transforms[i]->GetParent());
    // Children go before their parents, so no pointer of the list outlives its object.
    for (size_t i = transforms.size(); i-- > 0;)
        if (!keep[i])
            DestroyObjectHighLevel(transforms[i]->GetGameObjectPtr());
}

// The order matters: the renderers let go of their bones while the root bones still exist, then
// the bones are flattened, and only then are the bare ones destroyed.
void OptimizeTransformHierarchyBelow(Transform& animatorTransform, Transform& avatarRoot, const KorvaStr* exposedTransforms, size_t count)
{
    dynamic_array<Korva::Component*> renderers(kMemTempAlloc);
    SkinnedRenderersBelow(avatarRoot, renderers);
    for (Korva::Component* component : renderers)
    {
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(component);
        // The renderer takes over the world pose of its root bone, which may be destroyed further
        // down. Without a root bone it stays where it is.
        if (Transform* rootBone = renderer.GetRootBone())
        {
            Vector3f position;
            Quaternionf rotation;
            rootBone->GetPositionAndRotation(position, rotation);
            if (Transform* own = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObjectPtr()->GetComponentT<Transform>() : nullptr)
                own->SetPositionAndRotation(position, rotation);
        }
        // Cleared for every renderer, with or without a root bone, so that none refers to a bone
        // the pruning destroys.
        renderer.SetRootBone(nullptr);
        renderer.SetBones(SkinnedMeshRenderer::Bones(MemLabelId(kMemDynamicArrayId)));
    }

    // Copied first, because flattening adds children to avatarRoot while the loop runs.
    TransformList directChildren;
    for (int i = 0; i < avatarRoot.GetChildrenCount(); ++i)
        directChildren.push_back(avatarRoot.GetChild(i));
    for (Transform* child : directChildren)
        FlattenHierarchyRecurse(*child, avatarRoot);

    // Flattening has broken up the chains, so the leading parts of an exposed path no longer lead
    // to the bone: "Hips/Spine/Chest" is cut to "Chest".
    std::vector<KorvaStr> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(KorvaStr(GetLastPathNameComponent(std::string(exposedTransforms[i].c_str())).c_str()));
    // Prunes from the Animator's own GameObject down. The skinned-bone rule is off, as the bone
    // lists were emptied above.
    if (Korva::GameObject* gameObject = animatorTransform.GetGameObjectPtr())
        RemoveUnnecessaryTransforms(*gameObject, nullptr, names.data(), names.size(), false);
}

// Places every skeleton node first and rebinds the renderers afterwards, since the rebinding finds
// bones by their full path. Without a constant, a skeleton or a default pose it returns before it
// has changed anything.
void DeoptimizeTransformHierarchyBelow(Transform& avatarRoot, const Avatar& avatar)
{
    const kinetra::animation::AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr)
        return;
    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    const kinetra::skeleton::SkeletonPose* defaultPose = constant->m_DefaultPose.Get();
    if (skeleton == nullptr || defaultPose == nullptr)
        return;
    const TOSVector& table = avatar.GetTOS();
    // One path per skeleton node, at the node's own index, so that a node found by hash leads
    // straight to its path.
    std::vector<KorvaStr> paths;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        paths.push_back(NodePath(table, skeleton->m_ID[i]));

    // Parents precede children, so each node's parent path already exists when it is placed.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        // Node 0 is left out, as avatarRoot already stands for it. For "Hips/Spine/Chest" the name
        // is "Chest" and the parent path "Hips/Spine".
        const std::string path(paths[i].c_str());
        const std::string name = GetLastPathNameComponent(path);
        // A bone that survived the optimisation is found by name wherever it now hangs below the
        // root, and is reused with its components; only a missing one is created.
        Transform* transform = FindTransformWithName(&avatarRoot, name.c_str());
        if (transform == nullptr)
            transform = CreateGameObjectWithHideFlags(name.c_str(), true, 0, "Transform", nullptr).GetComponentT<Transform>();
        const std::string parentPath = DeleteLastPathNameComponent(path);
        // An empty parent path means a direct child of the root; a parent that cannot be found
        // falls back to the root as well.
        Transform* parent = parentPath.empty() ? &avatarRoot : FindRelativeTransformWithPath(&avatarRoot, parentPath.c_str());
        if (parent == nullptr)
            parent = &avatarRoot;
        transform->SetParent(parent, Transform::kKeepWorldPose);
        // The pose shares the skeleton's indices. A node beyond its end keeps the world pose it
        // had before it was re-parented.
        if (i < defaultPose->m_Count)
        {
            const math::xform& x = defaultPose->m_X[i];
            transform->SetLocalTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z));
            // The type depends on the local scale just written, so it is worked out again after
            // it.
            transform->RecalculateTransformType();
        }
    }

    // Goes from path hash to node index to path to Transform; a hash the skeleton does not know
    // gives null.
    auto transformOfHash = [&](uint32_t hash) -> Transform* {
        const int32_t node = kinetra::skeleton::SkeletonFindNode(skeleton, hash);
        return node >= 0 ? FindRelativeTransformWithPath(&avatarRoot, paths[(size_t)node].c_str()) : nullptr;
    };
    dynamic_array<Korva::Component*> renderers(kMemTempAlloc);
    SkinnedRenderersBelow(avatarRoot, renderers);
    for (Korva::Component* component : renderers)
    {
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(component);
        Mesh* mesh = renderer.GetMesh();
        // The hashes come from the mesh, so a renderer without one is left as it is.
        if (mesh == nullptr)
            continue;
        // A hash of 0 means that the mesh names no root bone.
        Transform* rootBone = mesh->GetRootBoneNameHash() != 0 ? transformOfHash(mesh->GetRootBoneNameHash()) : nullptr;
        Transform* own = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
        // A root bone that is the renderer's own Transform is not assigned; the renderer then
        // keeps the value it had.
        if (rootBone != own)
            renderer.SetRootBone(rootBone);
        SkinnedMeshRenderer::Bones bones { MemLabelId(kMemDynamicArrayId) };
        // An unknown hash still adds a null entry, so that each bone stays at the index of its
        // hash.
        for (uint32_t hash : mesh->GetBoneNameHashes())
            bones.push_back(PPtr<Transform>(transformOfHash(hash)));
        renderer.SetBones(bones);
    }
}

void OptimizeTransformHierarchy(Korva::GameObject& gameObject, const KorvaStr* exposedTransforms, size_t count)
{
    AnimatorTarget target;
    if (!FindOptimizableAnimator(gameObject, target))
        return;
    Transform* animatorTransform = gameObject.GetComponentT<Transform>();
    if (animatorTransform == nullptr)
        return;
    OptimizeTransformHierarchyBelow(*animatorTransform, *target.avatarRoot, exposedTransforms, count);
    // Switched only after the bones are gone; the early returns above leave the Animator's flag
    // untouched.
    target.animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(Korva::GameObject& gameObject)
{
    AnimatorTarget target;
    if (!FindOptimizableAnimator(gameObject, target))
        return;
    DeoptimizeTransformHierarchyBelow(*target.avatarRoot, *target.avatar);
    // Switched back only once the bones have been placed and the renderers bound to them.
    target.animator->SetHasTransformHierarchy(true);
}
