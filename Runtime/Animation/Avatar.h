// Avatar: the asset (class ID 90) that tells an Animator how a character's hierarchy is built. It
// owns one relocatable avatar constant in its own chained allocator, the table from the
// skeleton's path IDs back to the paths, and the list of the objects that use it.
#pragma once

#include "Runtime/Animation/KinetraUtility.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

class MessageIdentifier;

namespace math
{
struct Axes;
}
namespace kinetra
{
namespace animation
{
struct AvatarConstant;
}
}

class Avatar : public NamedObject
{
    REGISTER_DERIVED_CLASS(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Avatar(MemLabelId label, ObjectCreationMode mode);
    ~Avatar() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Rebuilds the human skeleton index array from the node IDs when its count no longer matches
    // the human skeleton, or when it maps the human root to no node (logged).
    void CheckConsistency() override;

    kinetra::animation::AvatarConstant* GetAsset() { return m_Avatar; }
    const kinetra::animation::AvatarConstant* GetAsset() const { return m_Avatar; }
    const TOSVector& GetTOS() const { return m_TOS; }
    // The constant's byte size as one block.
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    bool HasRootMotion() const;
    // Defaults without a human: scale 1, heights 0.
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // Queries of a humanoid bone (0 to 53); an unmapped bone or one without axes answers the
    // default: 0, (1, 1, 1), identity.
    float GetAxisLength(int bone) const;
    Vector3f GetLimitSign(int bone) const;
    Quaternionf GetPreRotation(int bone) const;
    Quaternionf GetPostRotation(int bone) const;
    // The bone's rotation for three muscle values, built as a ZY roll whatever the axes' type.
    Quaternionf GetZYRoll(int bone, const Vector3f& muscles) const;
    // q with the bone's twist about its own axis removed, in the space of q and parentQ.
    Quaternionf GetZYPostQ(int bone, const Quaternionf& parentQ, const Quaternionf& q) const;

    // The limits, in degrees, of one muscle (0 to 91); users see them on their next evaluation.
    void SetMuscleMinMax(int muscle, float min, float max);
    // One of the seven human parameters: 0 arm twist, 1 forearm twist, 2 upper leg twist, 3 leg
    // twist, 4 arm stretch, 5 leg stretch, 6 feet spacing.
    void SetParameter(int id, float value);
    // The avatar takes a copy of the constant, as one block, and of the names; the caller keeps
    // what it passed. Users are told.
    void SetAsset(const kinetra::animation::AvatarConstant* constant, const TOSVector& names);

    UserList& GetObjectUsers() { return m_ObjectUsers; }
    void NotifyObjectUsers(const MessageIdentifier& message);

private:
    friend struct AvatarTestAccess;
    const math::Axes* GetAxes(int bone) const;
    void RebuildHumanSkeletonIndexArray();
    // Drops the constant: every block goes.
    void ReleaseConstant();
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    // After a read: a constant that could not be read, or that fails its checks, is dropped.
    void CheckConstantAfterRead(bool readFailed);

    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::animation::AvatarConstant* m_Avatar = nullptr;
    TOSVector m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_ObjectUsers;
};
