// KinetraAnimation: the animation interface that skinned meshes reach an Animator through. It maps
// mesh bone path hashes to avatar skeleton nodes and builds bone matrices from the Animator's
// global skeleton pose, in the skin-matrix job or, before any pose exists, on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Interfaces/IAnimation.h"

class Animator;
class Matrix4x4f;

namespace kinetra
{
namespace skeleton
{
struct SkeletonPose;
}
}

class KinetraAnimation final : public IAnimation
{
public:
    // The one instance lives from the Animator's class initialisation to its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    const void* GetGlobalSpaceSkeletonPose(const Korva::Component& animator) override;
    bool CalculateWorldSpaceMatricesMainThread(Korva::Component& animator, const uint16_t* boneIndices, size_t count, Matrix4x4f* matrices) override;
    CalculateAnimatorSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() override;
    bool PathHashesToIndices(Korva::Component& animator, const uint32_t* pathHashes, size_t count, uint16_t* indices) override;

private:
    static KinetraAnimation* s_Instance;
};

// The bone-to-world matrix of one node of a global pose: translation × normalised rotation ×
// scale. An index past the pose's nodes (a failed lookup's 0xFFFF, or one kept across an avatar
// change) gives the identity.
void CalculateSkeletonNodeMatrix(const kinetra::skeleton::SkeletonPose& pose, uint32_t nodeIndex, Matrix4x4f& matrix);

// The skin-matrix job over one CalculateSkinMatricesTask: outPose[i] = rootPose × node matrix ×
// bindPose[i]. Runs on any thread; writes only the task's output.
bool DoCalculateAnimatorSkinMatrices(void* task);

// Bone-to-world matrices of the animator's nodes: from its global pose when one exists, else from
// the avatar's default pose placed at the game object. False, output untouched, without an avatar
// constant. Main thread.
bool CalculateWordSpaceMatrices(Animator& animator, const uint16_t* boneIndices, Matrix4x4f* matrices, size_t count);
