// The stored form of AnimationClip: one Transfer template for every transfer function, with the
// choice between plain and compressed rotation curves, the memory block the prebuilt muscle clip
// is read into, the tolerant reader's bindings of old layouts and the checks after a read.
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/NonFiniteBlobFloat.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/Blobification/OwnedBlobTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"

using namespace KorvaEngine::Animation;

namespace
{
// Settings the editor shows as toggles.
const TransferMetaFlags kClipToggleField = (TransferMetaFlags)0x10;
const size_t kMuscleClipAlignment = 16;

// A muscle clip in memory takes at most its stored bytes plus its records' fixed parts (offset
// pointers and padding are not stored).
const size_t kMuscleClipMemoryOverhead = 2 * (sizeof(kinetra::animation::ClipMuscleConstant) + sizeof(kinetra::animation::Clip) + sizeof(kinetra::ValueArrayConstant));
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    TRANSFER(m_AnimationType);
    TRANSFER_WITH_FLAGS(m_Compressed, kClipToggleField);
    TRANSFER_WITH_FLAGS(m_UseHighQualityCurve, kClipToggleField);
    transfer.Align();
    TransferRotationCurves(transfer);
    TRANSFER_WITH_FLAGS(m_PositionCurves, kMetaHiddenField);
    TRANSFER_WITH_FLAGS(m_ScaleCurves, kMetaHiddenField);
    TRANSFER_WITH_FLAGS(m_FloatCurves, kMetaHiddenField);
    TRANSFER_WITH_FLAGS(m_PPtrCurves, kMetaHiddenField);
    TRANSFER(m_SampleRate);
    TRANSFER(m_WrapMode);
    TRANSFER(m_Bounds);
    TRANSFER(m_MuscleClipSize);
    TransferMuscleClip(transfer);
    TRANSFER(m_ClipBindingConstant);
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
        AppendBindingsFromValueArray();
    TRANSFER_WITH_FLAGS(m_Events, kMetaHiddenField);
    if (transfer.IsReading())
        CheckMuscleClipAfterRead(BlobReadFailed(transfer));
}

// Both lists are always stored; the one not in use is stored empty. In memory the rotation
// curves are always plain.
template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    QuaternionCurves unusedRotationCurves;
    CompressedCurves compressedCurves;
    if (transfer.IsReading() && m_Compressed)
    {
        transfer.Transfer(unusedRotationCurves, "m_RotationCurves", kMetaHiddenField);
        bool stored = true;
        if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
        {
            // Rotation curves stay as they are when the stored data has no compressed list.
            const int match = transfer.BeginTransfer("m_CompressedRotationCurves", SerializeTraits<CompressedCurves>::GetTypeString());
            stored = match != SafeBinaryRead::kNotFound;
            if (match > 0)
                SerializeTraits<CompressedCurves>::Transfer(compressedCurves, transfer);
            if (stored)
                transfer.EndTransfer();
        }
        else
            transfer.Transfer(compressedCurves, "m_CompressedRotationCurves", kMetaHiddenField);
        if (stored)
            DecompressCurves(compressedCurves);
    }
    else if (transfer.IsWriting() && m_Compressed)
    {
        transfer.Transfer(unusedRotationCurves, "m_RotationCurves", kMetaHiddenField);
        CompressCurves(compressedCurves);
        transfer.Transfer(compressedCurves, "m_CompressedRotationCurves", kMetaHiddenField);
    }
    else
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHiddenField);
        transfer.Transfer(compressedCurves, "m_CompressedRotationCurves", kMetaHiddenField);
    }
}

// The muscle clip lives in the clip's own allocator, which every array and pointee under it is
// taken from (the transfer's user data). A first read reserves one block of the stored size,
// bounded by what the stream still holds, so that a well-sized clip lands in one allocation.
template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    // The allocator's fit test asks every request for its full alignment slack, so the block
    // carries that of a last request (at most 16-byte aligned) beyond the stored size.
    const size_t reserve = m_MuscleClipSize != 0 ? std::min<size_t>((size_t)m_MuscleClipSize + kMuscleClipAlignment - 1, BlobReservationLimit(transfer, 1, kMuscleClipMemoryOverhead)) : 0;
    TransferOwnedBlob(transfer, m_MuscleClip, m_ClipAllocator, reserve, kMuscleClipAlignment, "m_MuscleClip");
}

void AnimationClip::AppendBindingsFromValueArray()
{
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull() || m_MuscleClip->m_Clip->m_Binding.IsNull())
        return;
    const kinetra::ValueArrayConstant& values = *m_MuscleClip->m_Clip->m_Binding;
    if (values.m_Count == 0 || values.m_ValueArray.IsNull())
        return;
    const uint32_t positionX = kinetra::processCRC32("PositionX");
    const uint32_t quaternionX = kinetra::processCRC32("QuaternionX");
    const uint32_t scaleX = kinetra::processCRC32("ScaleX");
    // A group's X component comes first; a position or scale group spends three values, a
    // rotation four, anything else (an Animator value) one.
    for (uint32_t i = 0; i < values.m_Count;)
    {
        const kinetra::ValueConstant& value = values.m_ValueArray[i];
        GenericBinding binding;
        if (value.m_TypeID == positionX || value.m_TypeID == quaternionX || value.m_TypeID == scaleX)
        {
            binding.path = value.m_ID;
            binding.attribute = value.m_TypeID == positionX ? 1 : value.m_TypeID == quaternionX ? 2 : 3;
            binding.classID = kTransformClassID;
            i += value.m_TypeID == quaternionX ? 4 : 3;
        }
        else
        {
            binding.attribute = value.m_ID;
            binding.classID = kAnimatorClassID;
            i += 1;
        }
        m_ClipBindingConstant.genericBindings.push_back(binding);
    }
}

void AnimationClip::CheckMuscleClipAfterRead(bool readFailed)
{
    if (readFailed)
    {
        ErrorStringObject(Format("The AnimationClip '%s' could not be read: its stored data is corrupt. It plays no muscle clip.", GetName()), this);
        CleanupKinetraData();
        return;
    }
    // A clip whose size is 0 holds no muscle clip to play, so there is nothing to check.
    if (m_MuscleClipSize != 0 && (m_MuscleClip == nullptr || !kinetra::animation::ValidateClipMuscleConstant(*m_MuscleClip, GetName())))
    {
        ErrorStringObject(Format("The AnimationClip '%s' holds an invalid muscle clip; it is discarded.", GetName()), this);
        CleanupKinetraData();
        return;
    }
    // A key, a delta or a root pose that is not finite makes NaN of every pose the clip gives.
    // The average speeds are recorded for the editor and the grab poses never read.
    if (m_MuscleClipSize != 0
        && LogNonFiniteBlobFloat(*this, *m_MuscleClip, "m_MuscleClip", "the muscle clip is discarded", { "m_AverageSpeed", "m_AverageAngularSpeed", "m_GrabX" }))
        CleanupKinetraData();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
