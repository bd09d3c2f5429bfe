// The later steps of a character's frame, after its layers: EvaluateAvatarX moves the character
// by the frame's root motion, EvaluateAvatarRetarget puts the humanoid's human pose on its own
// skeleton (and steadies the feet goals when a state asks for it), EvaluateAvatarIK applies look-at
// and the limb goals, and EvaluateAvatarEnd spreads the limb twist and writes the human bones
// into the avatar skeleton's final pose. The caller runs IK and end again after each layer's IK
// callback. Nothing here allocates.
#pragma once

namespace kinetra
{
namespace animation
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;

// Humanoid or generic root motion: the memory's m_AvatarX advances by the output motion's m_DX,
// its translation in the human's units for a humanoid.
void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace* workspace);
// A humanoid with a controller: the human pose into the workspace's body poses (local and global);
// the feet goals steadied when the workspace asks for IK on the feet.
void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
    AvatarWorkspace* workspace, const ControllerConstant* controller);
// A humanoid with a controller: look-at and limb goals on the body pose when any weight is above
// 0; the feet goals kept for the next frame; every IK weight cleared, so that a second pass
// applies only goals set again.
void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace* workspace,
    const ControllerConstant* controller);
// A humanoid: the twist solve, then the output skeleton pose: the avatar's reference pose with
// m_AvatarX at its root and every human bone's solved local transform, the hips keeping their
// world placement.
void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace* workspace,
    const ControllerConstant* controller);

// The IK goal of one foot at full weight: with m_StabilizeFeet after the first frame it moves from
// where the foot was no faster than the animation moves the foot and the character; the feet
// spacing is added across. A delta time of 0 or less moves nothing.
void SetIKOnFeet(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarWorkspace& workspace,
    AvatarOutput& output);
}
}
