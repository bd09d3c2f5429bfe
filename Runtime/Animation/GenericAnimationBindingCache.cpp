// The registry of custom animation bindings.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/generic/crc32.h"

namespace
{
GenericAnimationBindingCache s_GenericAnimationBindingCache;
}

namespace
{
// The custom kind of humanoid muscle bindings, which no handler serves.
const uint8_t kBindMuscle = 8;
}

void CreateTransformBinding(const KorvaStr& path, int attribute, GenericBinding& outputBinding)
{
    outputBinding = GenericBinding();
    outputBinding.path = kinetra::processCRC32(path.c_str());
    outputBinding.attribute = (uint32_t)attribute;
    outputBinding.classID = kTransformClassID;
}

bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == kAnimatorClassID && binding.customType == kBindMuscle;
}

KorvaStr IAnimationBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    return KorvaStr();
}

KorvaStr IAnimationBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    return KorvaStr();
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kMaxCustomBindings)
    {
        ErrorString("Custom animation binding number out of range");
        return;
    }
    m_Bindings[customType] = binding;
    m_ClassIDs[customType] = binding != nullptr ? classID : 0;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int customType)
{
    RegisterIAnimationBinding(0, customType, nullptr);
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBinding(int customType) const
{
    return customType >= 0 && customType < kMaxCustomBindings ? m_Bindings[customType] : nullptr;
}

int GenericAnimationBindingCache::GetCustomBindingTypeForClass(int classID) const
{
    for (int i = 0; i < kMaxCustomBindings; ++i)
        if (m_Bindings[i] != nullptr && m_ClassIDs[i] == classID)
            return i;
    return -1;
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBindingForClass(int classID) const
{
    return GetIAnimationBinding(GetCustomBindingTypeForClass(classID));
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    return s_GenericAnimationBindingCache;
}
