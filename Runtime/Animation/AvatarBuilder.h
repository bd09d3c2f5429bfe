// AvatarBuilder: turns a game object's transform hierarchy and a HumanDescription into an avatar
// constant and hands it to an Avatar. Every validation problem comes back as one message text
// (empty on success); the target avatar is changed only by a build that succeeds.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Avatar;
class Transform;
namespace Korva { class GameObject; }

struct SkeletonBoneLimit
{
    Vector3f m_Min = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Max = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Value = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Length = 0.0f;
    bool m_Modified = false;
};

struct HumanBone
{
    HumanBone() = default;
    explicit HumanBone(const KorvaStr& humanName) : m_HumanName(humanName) {}

    KorvaStr m_BoneName;
    KorvaStr m_HumanName;
    SkeletonBoneLimit m_Limit;
};

struct SkeletonBone
{
    KorvaStr m_Name;
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_Rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    bool m_TransformModified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> m_Human;
    // Entry 0 stands for the root.
    std::vector<SkeletonBone> m_Skeleton;
    float m_ArmTwist = 0.0f;
    float m_ForeArmTwist = 0.0f;
    float m_UpperLegTwist = 0.0f;
    float m_LegTwist = 0.0f;
    float m_ArmStretch = 0.0f;
    float m_LegStretch = 0.0f;
    float m_FeetSpacing = 0.0f;
    KorvaStr m_RootMotionBoneName;
};

class AvatarBuilder
{
public:
    enum AvatarType : int32_t
    {
        kGeneric = 2,
        kHumanoid = 3
    };

    struct Options
    {
        AvatarType avatarType = kGeneric;
        // Start the avatar skeleton pose from the transforms' local values.
        bool readTransform = false;
        // Collect only transforms whose name is among the description's skeleton names.
        bool useSkeletonBoneNames = false;
    };

    struct NamedTransform
    {
        KorvaStr m_Name;
        // From the top of the hierarchy, names joined by "/"; empty for the top itself.
        KorvaStr m_Path;
        Transform* m_Transform = nullptr;
    };
    typedef std::vector<NamedTransform> NamedTransformList;
    typedef std::vector<KorvaStr> NameList;

    // Empty on success; "AvatarBuilder '<object>': <cause>" otherwise, the avatar left as it was.
    static KorvaStr BuildAvatar(Avatar& avatar, Korva::GameObject& gameObject, const HumanDescription& description, Options options);

    // The transform and everything below it, depth first; with names, only transforms named in
    // it, their children still visited.
    static void GetAllChildren(Transform& transform, NamedTransformList& list, const NameList& names);
    // Validates the description against the hierarchy and collects the avatar's transforms.
    static KorvaStr GenerateAvatarMap(Korva::GameObject& gameObject, NamedTransformList& list, const HumanDescription& description, AvatarType type,
        bool useSkeletonBoneNames);
    static bool IsValidHumanDescription(const HumanDescription& description, KorvaStr& message);
    static bool IsValidHuman(const HumanDescription& description, const NamedTransformList& list, KorvaStr& message);
};
