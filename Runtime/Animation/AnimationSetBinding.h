// The binding set of a controller: the union of the generic bindings of all its clips, one slot
// per animated value, each clip's map from those slots to its curves, and the Kinetra animation
// set filled from them. Built once per controller; read-only afterwards.
#pragma once

#include <cstdint>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"

class AnimationClip;

namespace kinetra
{
namespace memory { class Allocator; }
namespace animation
{
struct AnimationSet;
struct ControllerConstant;
}
}

namespace KorvaEngine
{
namespace Animation
{
struct TransformBinding
{
    uint32_t path;
    // 1 position, 2 rotation, 3 scale.
    uint32_t attribute;
};

struct AnimationSetBindings
{
    uint64_t floatBindingCount;
    GenericBinding* floatBindings;
    uint64_t pptrBindingCount;
    GenericBinding* pptrBindings;
    // The leading transform bindings that are not constant.
    uint64_t nonConstantTransformCount;
    uint64_t transformBindingCount;
    TransformBinding* transformBindings;
    // 3 floats per constant position or scale, 4 per rotation, in transform order.
    uint64_t constantValueCount;
    float* constantValues;
    kinetra::animation::AnimationSet* animationSet;
};

// The union's order: Transform bindings first (by attribute, then path), then by class ID,
// reference flag, custom kind, path, script and attribute.
bool operator<(const GenericBinding& lhs, const GenericBinding& rhs);

// The clip curves a binding covers: 3, 4, 3 for a Transform's position, rotation and scale, else 1.
int GetCurveCountForBindingType(uint32_t attribute);

// clips holds entry k for clip slot k of the controller's animation set; a slot without an entry
// has no clip and surplus entries are ignored. Null when controller is null. Everything returned
// comes from allocator.
AnimationSetBindings* CreateAnimationSetBindings(const kinetra::animation::ControllerConstant* controller, const dynamic_array<PPtr<AnimationClip> >& clips,
    kinetra::memory::Allocator& allocator);
// Gives back everything CreateAnimationSetBindings took; null does nothing.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinetra::memory::Allocator& allocator);
}
}
