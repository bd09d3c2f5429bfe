// Transform hierarchy optimisation: removing the bone GameObjects of an animated character that
// nothing else needs (the Animator then evaluates into its own skeleton pose and skinned meshes
// skin from it), rebuilding them from the Avatar, and removing Transform-only GameObjects.
#pragma once

#include <cstddef>

#include "Runtime/Containers/KorvaString.h"

class Avatar;
class Transform;
struct HumanDescription;
namespace Korva { class GameObject; }

// Both do nothing without an optimisable Animator on the GameObject or without its avatar root.
void OptimizeTransformHierarchy(Korva::GameObject& gameObject, const KorvaStr* exposedTransforms, size_t count);
void DeoptimizeTransformHierarchy(Korva::GameObject& gameObject);

// Destroys every GameObject of the hierarchy that holds only its Transform, unless the
// description's bones or root-motion bone, the names (paths from the GameObject), or with
// keepSkinnedBones the skinned meshes' bones need it; ancestors of a kept Transform are kept.
void RemoveUnnecessaryTransforms(Korva::GameObject& gameObject, const HumanDescription* description, const KorvaStr* names, size_t count, bool keepSkinnedBones);

// Moves every descendant of transform under newParent, keeping world poses, in pre-order.
void FlattenHierarchyRecurse(Transform& transform, Transform& newParent);

// The operations once the Animator has given its Transform, its avatar root and its Avatar.
void OptimizeTransformHierarchyBelow(Transform& animatorTransform, Transform& avatarRoot, const KorvaStr* exposedTransforms, size_t count);
void DeoptimizeTransformHierarchyBelow(Transform& avatarRoot, const Avatar& avatar);
