// AnimatorController: its stored form read into the controller's own memory, the binding set of
// its clips, and the notices it passes on from its clips to its users.
#include "Runtime/Animation/AnimatorController.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/NonFiniteBlobFloat.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Serialize/Blobification/OwnedBlobTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

using namespace KorvaEngine::Animation;

namespace
{
const size_t kControllerBlockSize = 4096;
const size_t kControllerAlignment = 8;
// In memory a stored record grows by its offset-pointer slots and counts (a stored empty blend
// tree of 8 bytes takes 80), so a reservation may reach this many bytes per stored byte left.
const size_t kControllerMemoryExpansion = 16;

void ControllerDidModifyMotion(void* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->OnDidModifyMotion();
}
}

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_AnimationClips(MemLabelId(kMemAnimationId, get_current_allocation_root_header_internal())),
      m_Allocator(kControllerBlockSize), m_BindingAllocator(kControllerBlockSize)
{
}

AnimatorController::~AnimatorController()
{
    // Users let go of the constant and the binding set while both are still whole.
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_TOS.clear();
    m_AnimationSetBindings = nullptr;
    m_Controller = nullptr;
    m_BindingAllocator.Release();
    m_Allocator.Release();
    m_AnimationClips.clear_dealloc();
}

void AnimatorController::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kAnimatorControllerClassID, kDidModifyMotion, &ControllerDidModifyMotion, kMessageParamNone);
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    if (m_AnimationSetBindings != nullptr || m_Controller == nullptr)
        return;
    RegisterAnimationClips();
    BuildAnimationSetBindings();
}

AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr && m_RebuildBindings && m_Controller != nullptr)
        BuildAnimationSetBindings();
    return m_AnimationSetBindings;
}

void AnimatorController::BuildAnimationSetBindings()
{
    const AnimationClipVector clips = GetAnimationClips();
    m_AnimationSetBindings = CreateAnimationSetBindings(m_Controller, clips, m_BindingAllocator);
    m_RebuildBindings = false;
}

void AnimatorController::DropAnimationSetBindings()
{
    // Everything in the binding allocator belongs to the set: one sweep returns it all.
    m_AnimationSetBindings = nullptr;
    m_BindingAllocator.Release();
}

void AnimatorController::OnDidModifyMotion()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
    if (m_AnimationSetBindings == nullptr)
        return;
    DropAnimationSetBindings();
    m_RebuildBindings = true;
}

void AnimatorController::OnInvalidateAnimatorController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorController::ClearAsset()
{
    DropAnimationSetBindings();
    m_RebuildBindings = false;
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_ControllerSize);
    TransferConstant(transfer);
    TRANSFER(m_TOS);
    TRANSFER(m_AnimationClips);
    transfer.Align();
    if (transfer.IsReading())
        CheckConstantAfterRead(BlobReadFailed(transfer));
}

// Everything created while the constant is visited comes from the controller's allocator (the
// transfer's user data). A first read reserves one block of the stored size, bounded by what the
// stream can still fill.
template<class TransferFunction>
void AnimatorController::TransferConstant(TransferFunction& transfer)
{
    // With the alignment slack of a last 16-byte aligned request, as the allocator's fit test asks.
    const size_t reserve = m_ControllerSize != 0 ? std::min<size_t>((size_t)m_ControllerSize + 15, BlobReservationLimit(transfer, kControllerMemoryExpansion, kControllerBlockSize)) : 0;
    TransferOwnedBlob(transfer, m_Controller, m_Allocator, reserve, kControllerAlignment, "m_Controller");
}

// A constant that could not be read whole, or that fails its checks, is dropped so that no
// Animator evaluates it; the names and clips stay.
void AnimatorController::CheckConstantAfterRead(bool readFailed)
{
    if (m_Controller == nullptr)
        return;
    if (readFailed)
        ErrorStringObject(Format("%s: The AnimatorController '%s' could not be read: its stored data is corrupt. It plays nothing.", StoredFileOf(*this).c_str(),
                              GetName()),
            this);
    else if (kinetra::animation::ValidateControllerConstant(*m_Controller, GetName()))
    {
        // A speed, duration, threshold or parameter default that is not finite makes NaN of
        // the states' times and blend weights.
        if (!LogNonFiniteBlobFloat(*this, *m_Controller, "m_Controller", "the controller is discarded"))
            return;
    }
    else
        ErrorStringObject(Format("%s: The AnimatorController '%s' holds an invalid controller; it is discarded.", StoredFileOf(*this).c_str(), GetName()), this);
    DropAnimationSetBindings();
    m_RebuildBindings = false;
    m_Controller = nullptr;
    m_Allocator.Release();
}

IMPLEMENT_CLASS(AnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

IMPLEMENT_REGISTER_CLASS(AnimatorController, &AnimatorController::InitializeClass, nullptr, &RuntimeAnimatorController::CleanupClass)
