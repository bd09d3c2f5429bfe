// Animator: its fields and stored form, the data set's life (built from the avatar and the
// controller, cleared when either changes or the animator deactivates), the avatar root,
// manager membership, renderer-based culling and the class set-up.
#include "Runtime/Animation/Animator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AnimatorBindingCalls.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/AvatarRootSearch.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/KinetraAnimation.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

// Builds the evaluation data an Animator needs from two assets and keeps it in step with them.
// CreateObject clears the old set, lays down the avatar part, then hangs the controller part on
// it; ClearObject takes both apart again. The setters and AwakeFromLoad lead into that pair, while
// the asset-change messages only clear and leave the rebuild to a later CreateObject. Visibility
// runs beside this: renderers below the Transform report through one callback, and turning visible
// can trigger an immediate evaluation. m_AvatarDataSet, m_ContainedRenderers and m_Visible are the
// state these paths share.
PROFILER_INFORMATION(gAnimatorInitialize, "Animator.Initialize", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorSetupDataSet, "Animator.SetupDataSet", kProfilerAnimation);

namespace
{
// The sampling data set's chain grows in blocks of this size.
const size_t kSamplingBlockSize = 0x40000;

// The caller picks w by meaning: in this code positions pass 0 and scales pass 1.
math::float4 AnimatorFloat4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}

math::float4 AnimatorFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

// The message payload is a bit mask of kChangedPosition, kChangedRotation and kChangedScale,
// handed on unchanged.
void AnimatorTransformChangedHandler(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Animator>(receiver).TransformChanged((int)data.data);
}

// Shared by the controller, motion and avatar change messages. It only clears: the set stays empty
// until something calls CreateObject again, such as GetAvatarConstant or SetVisibleRenderers.
void AnimatorAssetChangedHandler(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Animator>(receiver).ClearObject();
}

void AnimatorDidAddComponentHandler(void* receiver, int, MessageData& data)
{
    Korva::MessageReceiver<Animator>(receiver).OnAddComponent(data.GetPointer<Object>());
}
} // namespace

AutoKinetraDataSet::AutoKinetraDataSet()
    : m_Allocator(kSamplingBlockSize)
{
}

// The bindings are only unregistered here, not destroyed one by one, because releasing the
// allocator gives back its memory in one go. Unregistering has to come first, while the binding
// constants can still be read, and the pointers are dropped before the memory behind them goes.
void AutoKinetraDataSet::Reset()
{
    AnimatorBindingCalls::UnregisterAvatarBinding(m_DataSet.m_AvatarBindingConstant);
    AnimatorBindingCalls::UnregisterGenericBinding(m_DataSet.m_GenericBindingConstant);
    m_DataSet.Reset();
    m_Allocator.Release();
}

// Builds no evaluation data; that waits for CreateObject. m_Visible starts false and gets its real
// value from InitializeVisibilityCulling.
Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AnimatorManagerIndex(-1)
    , m_FixedAnimatorManagerIndex(-1)
    , m_Visible(false)
    , m_CullingMode(kCullingModeAlwaysAnimate)
    , m_KinetraAllocator(MemLabelId(kMemAnimationId))
    , m_DeltaPosition(0.0f, 0.0f, 0.0f)
    , m_DeltaRotation(Quaternionf::identity)
    , m_PivotPosition(0.0f, 0.0f, 0.0f)
    , m_TargetPosition(0.0f, 0.0f, 0.0f)
    , m_TargetRotation(Quaternionf::identity)
    , m_ApplyRootMotion(true)
    , m_AnimatePhysics(false)
    , m_Speed(1.0f)
    , m_LogWarnings(true)
    , m_FireEvents(true)
    , m_ContainedRenderers(kMemDynamicArray)
    , m_AvatarUser(this)
    , m_ControllerUser(this)
    , m_HasTransformHierarchy(true)
    , m_AvatarPlayback(label)
{
}

Animator::~Animator()
{
    // Destruction through the engine deactivates first, which clears the data set and leaves
    // the lists; an object deleted without that must not stay listed or keep its memory.
    RemoveFromManager();
    // ClearObject also sends kAnimatorClearEvent, so it is run only when there is a set to take
    // apart. The calls below repeat part of its work for the case where it was skipped.
    if (m_AvatarDataSet.m_AvatarMemory != nullptr || m_AvatarDataSet.m_AvatarConstant != nullptr)
        ClearObject();
    m_ControllerUser.Clear();
    m_AvatarUser.Clear();
    // Renderers hold this object's address as callback data, so the callbacks must be gone before
    // the object is.
    ClearContainedRenderers();
    m_SamplingDataSet.Reset();
}

// Assigns the fields directly instead of going through the setters, so neither the data set nor
// the renderer list is rebuilt here. The avatar and controller references are left as they are.
void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingModeAlwaysAnimate;
    m_ApplyRootMotion = true;
    m_AnimatePhysics = false;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The set and the visibility are settled before UpdateInManager can put the animator on a
    // list.
    CreateObject();
    InitializeVisibilityCulling();
    UpdateInManager();
}

// Clearing the renderers here matters as much as clearing the set: their callbacks would otherwise
// go on reaching an inactive animator.
void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ClearObject();
    ClearContainedRenderers();
}

void Animator::AddToManager()
{
    AnimatorManager* manager = GetAnimatorManagerPtr();
    // The list test makes a repeated call harmless: an animator already listed is not added twice.
    if (manager != nullptr && !IsInManagerList())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

void Animator::UpdateInManager()
{
    // The controller counts as soon as a reference is assigned; it is tested by ID and not
    // resolved. For example, setting the controller to null on a listed animator gives wanted
    // false and present true, so it is removed. When both agree, nothing happens.
    const bool wanted = m_Controller.GetInstanceID() != 0 && IsAddedToManager();
    const bool present = IsInManagerList();
    if (wanted && !present)
        AddToManager();
    else if (present && !wanted)
        RemoveFromManager();
}

// Data set -------------------------------------------------------------------------------------

void Animator::CreateObject()
{
    // On an inactive object this returns before ClearObject, so the call changes nothing. Callers
    // therefore cannot assume a set exists afterwards and must test for it.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Paired with pop_allocation_root at the end; an early return added between the two would
    // leave the root pushed.
    push_allocation_root(this, false);
    PROFILER_AUTO(gAnimatorInitialize, this);
    // Must precede the AddUser calls below, since ClearObject also clears both user nodes and
    // would undo the new registrations.
    ClearObject();

    kinetra::animation::AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        avatarConstant = avatar->GetAsset();
        avatar->GetObjectUsers().AddUser(m_AvatarUser);
    }
    // Runs even with a null constant, and before the controller part, which stores its results
    // inside the avatar memory, input, output and workspace made here.
    SetupAvatarKinetraDataSet(avatarConstant, m_KinetraAllocator, m_AvatarDataSet);

    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
    {
        controller->GetObjectUsers().AddUser(m_ControllerUser);
        const kinetra::animation::ControllerConstant* controllerConstant = controller->GetAsset();
        const KorvaEngine::Animation::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
        // A controller without an asset or without bindings leaves a set with only the avatar
        // part, which is a valid state.
        if (bindings != nullptr && controllerConstant != nullptr)
            SetupControllerKinetraDataSet(controllerConstant, *bindings, m_KinetraAllocator, m_AvatarDataSet);
    }
    pop_allocation_root();
}

void Animator::SetupAvatarKinetraDataSet(kinetra::animation::AvatarConstant* constant, kinetra::memory::Allocator& allocator, KinetraDataSet& dataSet)
{
    PROFILER_AUTO(gAnimatorSetupDataSet, this);
    using namespace kinetra::animation;
    if (constant == nullptr)
    {
        // Without an avatar the animator still drives generic values; an empty constant stands in.
        constant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
        if (constant == nullptr)
            return;
        dataSet.m_OwnsAvatarConstant = true;
    }
    dataSet.m_AvatarConstant = constant;
    // Zero marks the memory as made by the allocator. ClearObject reads a non-zero size as a
    // single playback block and frees it by another route.
    dataSet.m_AvatarMemorySize = 0;
    dataSet.m_AvatarMemory = CreateAvatarMemory(constant, allocator);
    dataSet.m_AvatarInput = CreateAvatarInput(constant, allocator);
    dataSet.m_AvatarWorkspace = CreateAvatarWorkspace(constant, allocator);
    dataSet.m_AvatarOutput = CreateAvatarOutput(constant, m_HasTransformHierarchy, allocator);

    // Null only when the GameObject has no Transform; the set then goes without an avatar binding.
    Transform* root = GetAvatarRoot();
    if (root != nullptr)
        dataSet.m_AvatarBindingConstant = AnimatorBindingCalls::CreateAvatarBinding(*root, constant, m_HasTransformHierarchy, allocator);

    // Seeds the avatar's transform from the Transform as it stands now. Later moves arrive through
    // TransformChanged, which writes the same three fields with the same w values.
    if (dataSet.m_AvatarMemory != nullptr)
        if (Transform* transform = GetGameObjectPtr()->GetComponentT<Transform>())
        {
            dataSet.m_AvatarMemory->m_AvatarX.t = AnimatorFloat4(transform->GetPosition(), 0.0f);
            dataSet.m_AvatarMemory->m_AvatarX.q = AnimatorFloat4(transform->GetRotation());
            dataSet.m_AvatarMemory->m_AvatarX.s = AnimatorFloat4(transform->GetWorldScaleLossy(), 1.0f);
        }
}

void Animator::SetupControllerKinetraDataSet(const kinetra::animation::ControllerConstant* constant, const KorvaEngine::Animation::AnimationSetBindings& bindings,
    kinetra::memory::Allocator& allocator, KinetraDataSet& dataSet)
{
    using namespace kinetra::animation;
    // All four parts receive a pointer at the end of this method, so a missing one rules out the
    // controller part before anything is allocated.
    if (dataSet.m_AvatarMemory == nullptr || dataSet.m_AvatarWorkspace == nullptr || dataSet.m_AvatarOutput == nullptr || dataSet.m_AvatarInput == nullptr)
        return;
    // Set ahead of the early returns below, so a non-null m_ControllerConstant does not prove that
    // the controller memory exists.
    dataSet.m_ControllerConstant = constant;
    Transform* root = GetAvatarRoot();
    if (root == nullptr)
        return;
    // Comes before the allocations because they are sized from its dynamic values. It goes
    // straight into the data set, so ClearObject frees it even when a later step fails.
    dataSet.m_GenericBindingConstant =
        AnimatorBindingCalls::CreateGenericBinding(bindings, *root, dataSet.m_AvatarConstant, constant, m_HasTransformHierarchy, allocator);
    const ControllerBindingConstant* binding = AnimatorBindingCalls::GetControllerBinding(dataSet.m_GenericBindingConstant);
    if (binding == nullptr)
        return;

    // Controller memory, workspace and value array are all made from the same
    // m_DynamicValuesConstant. They must stay on one layout, so a change of constant has to reach
    // all three.
    ControllerMemory* controllerMemory = CreateControllerMemory(constant, dataSet.m_AvatarConstant, bindings.animationSet, binding->m_DynamicValuesConstant, allocator);
    AnimationSetMemory* setMemory =
        CreateAnimationSetMemory(bindings.animationSet, AnimatorBindingCalls::SkipsConstantCurves(dataSet.m_GenericBindingConstant), allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, dataSet.m_AvatarConstant, bindings.animationSet, binding->m_DynamicValuesConstant, allocator);
    kinetra::ValueArray* values = kinetra::CreateValueArray(binding->m_DynamicValuesConstant, allocator);
    // One entry per layer. With zero layers the pointer is null on purpose, which is why the
    // failure test below counts a null here only when m_LayerCount is above zero.
    kinetra::statemachine::GotoStateInfo* gotoStates =
        constant->m_LayerCount > 0 ? allocator.ConstructArray<kinetra::statemachine::GotoStateInfo>(constant->m_LayerCount, 4) : nullptr;
    // The parts are held in locals until all of them exist, so the data set never points at a
    // half-made group. Any of the pointers passed to the Destroy calls may be null here.
    if (controllerMemory == nullptr || setMemory == nullptr || workspace == nullptr || values == nullptr || (constant->m_LayerCount > 0 && gotoStates == nullptr))
    {
        // A set that could not be made whole stays uninitialised; the parts are given back.
        DestroyControllerMemory(controllerMemory, allocator);
        DestroyAnimationSetMemory(setMemory, allocator);
        DestroyControllerWorkspace(workspace, allocator);
        kinetra::DestroyValueArray(values, allocator);
        if (gotoStates != nullptr)
            allocator.Deallocate(gotoStates);
        ErrorStringObject("Animator: out of memory for the controller's evaluation data", this);
        return;
    }
    // The controller memory is reachable from two places, the set and the avatar memory. Both
    // pointers must change together.
    dataSet.m_ControllerMemory = controllerMemory;
    dataSet.m_AvatarMemory->m_ControllerMemory = controllerMemory;
    dataSet.m_AnimationSetMemory = setMemory;
    dataSet.m_AvatarWorkspace->m_ControllerWorkspace = workspace;
    dataSet.m_AvatarOutput->m_DynamicValuesOutput = values;
    dataSet.m_AvatarInput->m_GotoStateInfos = gotoStates;
    // Needs the finished controller memory, so it stays last.
    UpdateLeafNodeDuration(*constant, *bindings.animationSet, *controllerMemory);
}

void Animator::ClearObject()
{
    using namespace kinetra::animation;
    // Skinned meshes that cached a binding to this animator drop it.
    InvokeEvent(kAnimatorClearEvent);

    KinetraDataSet& set = m_AvatarDataSet;
    kinetra::memory::Allocator& allocator = m_KinetraAllocator;
    // Both pointers are nulled because the Destroy calls below would otherwise free pieces of a
    // block that is already gone.
    if (set.m_AvatarMemorySize != 0)
    {
        // The recorder made the memory one block, the controller memory inside it.
        ReleasePlaybackBlock(set.m_AvatarMemory);
        set.m_AvatarMemory = nullptr;
        set.m_ControllerMemory = nullptr;
    }
    DestroyAnimationSetMemory(set.m_AnimationSetMemory, allocator);
    DestroyControllerMemory(set.m_ControllerMemory, allocator);
    AnimatorBindingCalls::DestroyGenericBinding(set.m_GenericBindingConstant, allocator);
    AnimatorBindingCalls::DestroyAvatarBinding(set.m_AvatarBindingConstant, allocator);
    // The controller workspace is reached only through the avatar workspace, so it has to go
    // before its holder is destroyed further down.
    if (set.m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(set.m_AvatarWorkspace->m_ControllerWorkspace, allocator);
    DestroyAvatarOutput(set.m_AvatarOutput, allocator);
    DestroyAvatarInput(set.m_AvatarInput, allocator);
    DestroyAvatarMemory(set.m_AvatarMemory, allocator);
    DestroyAvatarWorkspace(set.m_AvatarWorkspace, allocator);
    // Goes after the bindings and memories that were built from it. A borrowed constant is left to
    // its Avatar.
    if (set.m_OwnsAvatarConstant)
        DestroyAvatarConstant(set.m_AvatarConstant, allocator);
    // Drops the freed pointers. ClearObject can run again straight away, since CreateObject begins
    // with it, and must then find nothing to free.
    set.Reset();

    m_ControllerUser.Clear();
    m_AvatarUser.Clear();
    m_SamplingDataSet.Reset();
}

const kinetra::animation::AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_AvatarDataSet.m_AvatarMemory == nullptr)
        CreateObject();
    return m_AvatarDataSet.m_AvatarConstant;
}

// Null until an evaluation has marked the pose ready. The pose lives in the avatar output, so the
// pointer must not be kept across ClearObject or a rebuild.
const kinetra::skeleton::SkeletonPose* Animator::GetGlobalSpaceSkeletonPose() const
{
    const KinetraDataSet& set = m_AvatarDataSet;
    if (set.m_AvatarMemory == nullptr || !set.m_AvatarMemory->m_SkeletonPoseOutputReady || set.m_AvatarOutput == nullptr)
        return nullptr;
    return set.m_AvatarOutput->m_SkeletonPoseOutput;
}

// Assets ---------------------------------------------------------------------------------------

void Animator::SetAvatar(Avatar* avatar)
{
    // Null is treated as ID 0, so clearing an already empty reference, or assigning the same
    // avatar again, returns without a rebuild.
    const int instanceID = avatar != nullptr ? avatar->GetInstanceID() : 0;
    if (instanceID == m_Avatar.GetInstanceID())
        return;
    m_Avatar = PPtr<Avatar>(avatar);
    UpdateInManager();
    CreateObject();
}

Avatar* Animator::GetAvatar() const
{
    return ResolveReference(m_Avatar);
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    const int instanceID = controller != nullptr ? controller->GetInstanceID() : 0;
    if (instanceID == m_Controller.GetInstanceID())
        return;
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    // Setting null takes the animator off its list, yet the CreateObject call below still builds
    // the avatar part.
    UpdateInManager();
    CreateObject();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return ResolveReference(m_Controller);
}

AnimatorController* Animator::GetAnimatorController() const
{
    return ClassTestedCast<AnimatorController>(GetRuntimeAnimatorController());
}

AnimatorOverrideController* Animator::GetAnimatorOverrideController() const
{
    return ClassTestedCast<AnimatorOverrideController>(GetRuntimeAnimatorController());
}

AnimationClipVector Animator::GetAnimationClips() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    return controller != nullptr ? controller->GetAnimationClips() : AnimationClipVector();
}

KorvaEngine::Animation::AnimationSetBindings* Animator::GetAnimationSetBindings() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    return controller != nullptr ? controller->GetAnimationSetBindings() : nullptr;
}

// Falls back to the animator's own Transform when there is no avatar, no skeleton or no match in
// the hierarchy. Null is returned only when the GameObject or its Transform is missing.
Transform* Animator::GetAvatarRoot()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (own == nullptr)
        return nullptr;
    const Avatar* avatar = GetAvatar();
    const kinetra::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return own;
    const kinetra::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    // The name IDs are used only if they cover every skeleton node. With 50 nodes and 48 IDs the
    // search gets null, so it cannot index past the end of the array.
    const uint32_t* nameIDs = constant->m_SkeletonNameIDCount >= skeleton.m_Count ? constant->m_SkeletonNameIDArray.Get() : nullptr;
    Transform* found = FindAvatarRoot(skeleton, nameIDs, *own, m_HasTransformHierarchy, avatar->GetName());
    return found != nullptr ? found : own;
}

// Settings and tests ---------------------------------------------------------------------------

void Animator::SetAnimatePhysics(bool animatePhysics)
{
    if (animatePhysics == m_AnimatePhysics)
        return;
    m_AnimatePhysics = animatePhysics;
    // Out of the old list and, when still eligible, into the other one.
    RemoveFromManager();
    if (IsAddedToManager())
        AddToManager();
}

void Animator::SetCullingMode(CullingMode mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    // Needed in both directions: leaving the renderer-based mode drops the callbacks and sets the
    // animator visible, entering it collects the renderers again.
    InitializeVisibilityCulling();
}

void Animator::SetHasTransformHierarchy(bool value)
{
    if (value == m_HasTransformHierarchy)
        return;
    m_HasTransformHierarchy = value;
    // The flag is built into the avatar output, both bindings and the root search, so an existing
    // set cannot be adjusted and has to be remade.
    CreateObject();
    InitializeVisibilityCulling();
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

bool Animator::HasRootMotion() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->HasRootMotion();
}

bool Animator::IsOptimizable() const
{
    return m_Avatar.GetInstanceID() != 0 && GetAvatar() != nullptr;
}

bool Animator::SupportsOnAnimatorMove() const
{
    const Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & Korva::kSupportsOnAnimatorMove) != 0;
}

// Answers from the built data set, while IsHuman asks the avatar asset. The two can differ: after
// ClearObject this returns false until the set is built again.
bool Animator::IsHumanoidConstant() const
{
    const kinetra::animation::AvatarConstant* constant = m_AvatarDataSet.m_AvatarConstant;
    return constant != nullptr && constant->IsHumanoid();
}

void Animator::TransformChanged(int flags)
{
    // Guards the unchecked use of m_AvatarMemory below. A change missed here is not lost, because
    // building the set reads the whole Transform.
    if (!IsInitialize())
        return;
    Transform* transform = GetGameObjectPtr()->GetComponentT<Transform>();
    if (transform == nullptr)
        return;
    math::xform& avatarX = m_AvatarDataSet.m_AvatarMemory->m_AvatarX;
    if ((flags & kChangedPosition) != 0)
        avatarX.t = AnimatorFloat4(transform->GetPosition(), 0.0f);
    if ((flags & kChangedRotation) != 0)
        avatarX.q = AnimatorFloat4(transform->GetRotation());
    if ((flags & kChangedScale) != 0)
        avatarX.s = AnimatorFloat4(transform->GetWorldScaleLossy(), 1.0f);
}

// A new renderer causes a full rescan, so the list needs no separate path for adding a single
// entry.
void Animator::OnAddComponent(Object* component)
{
    if (component != nullptr && IsDerivedFrom(component->GetClassID(), kRendererClassID))
        InitializeVisibilityCulling();
}

// Culling --------------------------------------------------------------------------------------

void Animator::InitializeVisibilityCulling()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Comes first so that a rescan does not register the callback twice on a renderer already in
    // the list.
    ClearContainedRenderers();
    if (m_CullingMode == kCullingModeBasedOnRenderers)
    {
        if (Transform* transform = gameObject->GetComponentT<Transform>())
            RecomputeContainedRenderersRecurse(*transform);
        // Written directly and not through SetVisibleRenderers, so no catch-up evaluation starts
        // from here. With no renderers in the hierarchy the result is false.
        m_Visible = IsAnyRendererVisible();
    }
    else
        m_Visible = true;
}

// Walks the Transform and all its descendants depth first, taking at most one Renderer from each
// GameObject.
void Animator::RecomputeContainedRenderersRecurse(Transform& transform)
{
    if (Korva::GameObject* gameObject = transform.GetGameObjectPtr())
        if (Renderer* renderer = static_cast<Renderer*>(gameObject->QueryComponentImplementation(kRendererClassID)))
        {
            m_ContainedRenderers.push_back(renderer);
            // List entry and callback belong together: ClearContainedRenderers removes callbacks
            // only from renderers it finds in the list.
            renderer->AddEvent(&Animator::AnimatorVisibilityCallback, this);
        }
    for (int child = 0; child < transform.GetChildrenCount(); ++child)
        RecomputeContainedRenderersRecurse(*transform.GetChild(child));
}

// One renderer turning visible settles the answer, but one turning invisible does not. With three
// renderers of which one disappears, the other two are asked and the animator stays visible.
void Animator::AnimatorVisibilityCallback(void* userData, void* sender, int event)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (event)
    {
    case kBecameVisibleEvent:
        animator.SetVisibleRenderers(true);
        break;
    case kBecameInvisibleEvent:
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
        break;
    case kWillDestroyEvent:
        // The dying renderer leaves the list before the others are asked, so its own state no
        // longer counts and no dangling pointer stays behind. The cast goes through Object first,
        // so senders must pass an Object pointer.
        animator.RemoveContainedRenderer(static_cast<Renderer*>(static_cast<Object*>(sender)));
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
        break;
    default:
        break;
    }
}

void Animator::ClearContainedRenderers()
{
    // Function and user data must match the pair given to AddEvent, or the callback is not found.
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animator::AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear_dealloc();
}

// Fills the gap with the last entry, so order is not kept: removing A from A, B, C leaves C, B. An
// unknown renderer is ignored. The event registration is not touched.
void Animator::RemoveContainedRenderer(Renderer* renderer)
{
    Renderer** found = std::find(m_ContainedRenderers.begin(), m_ContainedRenderers.end(), renderer);
    if (found == m_ContainedRenderers.end())
        return;
    *found = m_ContainedRenderers.back();
    m_ContainedRenderers.pop_back();
}

bool Animator::IsAnyRendererVisible() const
{
    for (const Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

// The new state is stored in every case; only a change from hidden to visible, in a playing world
// and on a listed animator, goes on to evaluate. A second renderer appearing finds wasVisible true
// and stops here.
void Animator::SetVisibleRenderers(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    if (wasVisible || !visible || !IsWorldPlaying() || !IsInManagerList())
        return;
    const float deltaTime = GetTimeManager().GetDeltaTime();
    // With no time passed there is no step to evaluate.
    if (deltaTime == 0.0f)
        return;
    // An asset change may have cleared the set while the animator was hidden. The second test
    // covers a CreateObject that could not build one.
    if (!IsInitialize())
    {
        CreateObject();
        if (!IsInitialize())
            return;
    }
    // A culled animator catches up at once: a fresh pose, and its motion too when it has never
    // been evaluated.
    kinetra::animation::AvatarMemory& memory = *m_AvatarDataSet.m_AvatarMemory;
    // Read before the flag is forced to true on the next line. An animator that was evaluated
    // earlier passes false to UpdateAvatars, a new one passes true.
    const bool firstEvaluation = memory.m_FirstEval;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    // UpdateAvatars takes an array of animators, so a single one is passed as the address of a
    // local pointer.
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, firstEvaluation, true);
}

// Diagnostics ----------------------------------------------------------------------------------

KorvaStr Animator::GetPerformanceHints() const
{
    // Tests the generic binding, which only the controller part creates. An animator with an
    // avatar but no controller therefore also reports "Not initialized".
    if (m_AvatarDataSet.m_GenericBindingConstant == nullptr)
        return KorvaStr("Not initialized");
    return KorvaStr(("Instance memory: " + FormatBytes((int64_t)GetRuntimeMemorySize())).c_str());
}

void Animator::WarningStringIfLoggingActive(const char* text) const
{
    if (m_LogWarnings)
        WarningStringObject(text, this);
}

// Class ----------------------------------------------------------------------------------------

void Animator::InitializeClass()
{
    // The last argument names the payload type and must fit what the handler reads: an int for the
    // change flags, none for the asset messages, a component pointer for kDidAddComponent.
    Korva::GameObject::RegisterMessageHandler(kAnimatorClassID, kTransformChanged, &AnimatorTransformChangedHandler, kMessageParamInt);
    Korva::GameObject::RegisterMessageHandler(kAnimatorClassID, kDidModifyAnimatorController, &AnimatorAssetChangedHandler, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kAnimatorClassID, kDidModifyMotion, &AnimatorAssetChangedHandler, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kAnimatorClassID, kDidModifyAvatar, &AnimatorAssetChangedHandler, kMessageParamNone);
    Korva::GameObject::RegisterMessageHandler(kAnimatorClassID, kDidAddComponent, &AnimatorDidAddComponentHandler, kComponentClassID);
    AnimatorManager::InitializeClass();
    KinetraAnimation::InitializeClass();
    kinetra::animation::AvatarConstant::InitializeClass();
    kinetra::animation::ControllerConstant::InitializeClass();
    kinetra::statemachine::StateConstant::InitializeClass();
    // Before any clip is evaluated or a muscle looked up by name.
    kinetra::animation::InitializeMuscleClipTables();
}

void Animator::CleanupClass()
{
    AnimatorManager::CleanupClass();
    KinetraAnimation::CleanupClass();
}

IMPLEMENT_CLASS(Animator)
IMPLEMENT_OBJECT_SERIALIZE(Animator)

IMPLEMENT_REGISTER_CLASS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass)
