// The stored form of Avatar: the name, the constant's blob size, the constant read straight into
// one block of the avatar's own allocator, and the name table; then the checks after a read.
#include "Runtime/Animation/Avatar.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "Runtime/Animation/NonFiniteBlobFloat.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/human/human.h"

namespace
{
const size_t kAvatarConstantAlignment = 16;

// In memory a constant takes its stored bytes with every offset pointer, count slot and padding
// added: at most twice the stored bytes plus the fixed records of one constant. A stored size
// beyond that cannot come from the bytes that follow it.
const size_t kAvatarConstantFixedBytes = 4096;

template<class TransferFunction>
bool AvatarSizeFitsStream(TransferFunction& transfer, uint32_t size)
{
    if constexpr (requires { transfer.GetCache().GetBytesLeft(); })
        return !transfer.IsReading() || (size_t)size <= 2 * transfer.GetCache().GetBytesLeft() + kAvatarConstantFixedBytes;
    else
        return true;
}
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AvatarSize);
    TransferConstant(transfer);
    // Readers empty the table first; of two entries with one key the first stays.
    TRANSFER(m_TOS);
    if (transfer.IsReading())
        CheckConstantAfterRead(DidBlobReadFail(transfer));
}

// Every record and array of the constant is taken from the avatar's allocator (the transfer's
// user data). A first read reserves one block of the stored size, so that the constant is read
// into it in the blob's own layout.
template<class TransferFunction>
void Avatar::TransferConstant(TransferFunction& transfer)
{
    using kinetra::animation::AvatarConstant;
    if constexpr (std::is_same<TransferFunction, RemapPPtrTransfer>::value)
        return;
    else if constexpr (std::is_same<TransferFunction, ProxyTransfer>::value)
    {
        AvatarConstant defaultConstant;
        transfer.Transfer(defaultConstant, "m_Avatar");
    }
    else
    {
        if (!AvatarSizeFitsStream(transfer, m_AvatarSize))
        {
            FailBlobRead(transfer);
            return;
        }
        void* const previousUserData = transfer.GetUserData();
        if (transfer.IsReading())
        {
            if (m_Avatar == nullptr)
            {
                // The allocator's fit test asks every request for its full alignment slack, so
                // the block carries that of a last request beyond the stored size.
                if (m_AvatarSize != 0)
                    m_Allocator.Reserve((size_t)m_AvatarSize + kAvatarConstantAlignment - 1);
                m_Avatar = m_Allocator.Construct<AvatarConstant>(kAvatarConstantAlignment);
            }
            transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
            if (m_Avatar != nullptr)
                transfer.Transfer(*m_Avatar, "m_Avatar");
            else
                FailBlobRead(transfer);
        }
        else if (m_Avatar != nullptr)
        {
            // Null parts get default records, which are stored: the stream cannot say null.
            transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
            transfer.Transfer(*m_Avatar, "m_Avatar");
        }
        else
        {
            // An empty avatar is stored with a default constant and stays empty.
            kinetra::memory::ChainedAllocator scratch(kAvatarConstantFixedBytes, m_Allocator);
            AvatarConstant* defaultConstant = scratch.Construct<AvatarConstant>(kAvatarConstantAlignment);
            transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&scratch));
            if (defaultConstant != nullptr)
                transfer.Transfer(*defaultConstant, "m_Avatar");
            transfer.SetUserData(previousUserData);
            return;
        }
        transfer.SetUserData(previousUserData);
    }
}

void Avatar::CheckConstantAfterRead(bool readFailed)
{
    if (readFailed)
    {
        ErrorStringObject(Format("%s: The Avatar '%s' could not be read: its stored data is corrupt. It has no avatar constant.", StoredFileOf(*this).c_str(), GetName()),
            this);
        ReleaseConstant();
        return;
    }
    if (m_Avatar == nullptr)
        return;
    // An index array of another length, or one that roots the body on no node, is rebuilt as
    // CheckConsistency would; anything else that does not fit is dropped, so that no Animator
    // evaluates it.
    RebuildHumanSkeletonIndexArray();
    if (!kinetra::animation::ValidateAvatarConstant(*m_Avatar, GetName()))
    {
        ErrorStringObject(Format("%s: The Avatar '%s' holds an invalid avatar constant; it is discarded.", StoredFileOf(*this).c_str(), GetName()), this);
        ReleaseConstant();
        return;
    }
    // A pose, an axis or a human parameter that is not finite makes NaN of every pose the avatar
    // gives. The bone masses and colliders only made the constant, and the root motion bone's
    // pose is recorded, never read.
    if (LogNonFiniteBlobFloat(*this, *m_Avatar, "m_Avatar", "the avatar constant is discarded", { "m_RootMotionBoneX", "m_ColliderArray", "m_HumanBoneMass" }))
        ReleaseConstant();
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)
