// The blend-shape weight binding: channel names hashed into curve attributes, channels found by
// that hash on the bound renderer's mesh, and the weights read and written by channel index.
#include "Runtime/Filters/Deformation/BlendshapePropertyBinding.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/CRC32.h"

using namespace KorvaEngine::Animation;

namespace
{
// The one instance, created and deleted by the two functions at the end. Non-null means it is
// installed.
BlendshapePropertyBinding* s_BlendshapeBinding = nullptr;

const char kBlendShapeAttributePrefix[] = "blendShape.";
const char kBlendShapeWeightsPathPrefix[] = "m_BlendShapeWeights.Array.data[";

// The cast is unchecked. It relies on BindValue, which accepts a target only after a tested cast
// to SkinnedMeshRenderer.
SkinnedMeshRenderer* BoundSkinnedRenderer(const BoundCurve& bound)
{
    return static_cast<SkinnedMeshRenderer*>(bound.targetObject);
}
}

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    // The handler word is the channel index that BindValue stored, so reading or writing a weight
    // needs no search by name or hash.
    return BoundSkinnedRenderer(bound)->GetBlendShapeWeight((uint32_t)bound.GetHandlerWord());
}

void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    BoundSkinnedRenderer(bound)->SetBlendShapeWeight((uint32_t)bound.GetHandlerWord(), value);
}

// Weights are floats and BindValue reports them as such, so the object reference pair has nothing
// to write and reads as 0.
void BlendshapePropertyBinding::SetPPtrValue(const BoundCurve&, int) const {}

int BlendshapePropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool BlendshapePropertyBinding::GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const
{
    // sizeof counts the terminating null, which is not part of the prefix.
    const size_t prefixLength = sizeof(kBlendShapeAttributePrefix) - 1;
    if (pptrCurve || attribute.compare(0, prefixLength, kBlendShapeAttributePrefix) != 0)
        return false;
    // Only the part after the prefix is hashed: "blendShape.Smile" gives the CRC of "Smile".
    // BindValue looks the channel up by this value, so the hash must be formed the same way as the
    // one stored with the mesh's channels.
    outputBinding.attribute = CRCDone(CRCFeed(CRCBegin(), attribute.data() + prefixLength, attribute.size() - prefixLength));
    return true;
}

// Returns the kind of value the curve drives, or -1 when the target is no skinned mesh renderer,
// has no mesh, or its mesh has no channel with that hash. The bound curve is written only on
// success.
int BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    SkinnedMeshRenderer* renderer = ClassTestedCast<SkinnedMeshRenderer>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int channel = GetChannelIndex(mesh->GetBlendShapeData(), binding.attribute);
    if (channel < 0)
        return -1;
    bound.SetHandlerWord((uintptr_t)channel);
    return kMessageParamFloat;
}

// Turns a weight's array index into a curve name: "m_BlendShapeWeights.Array.data[2]" becomes
// "blendShape." plus the name of channel 2. An empty string means the path names no weight of this
// target.
KorvaStr BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const
{
    const size_t prefixLength = sizeof(kBlendShapeWeightsPathPrefix) - 1;
    if (propertyPath == nullptr || strncmp(propertyPath, kBlendShapeWeightsPathPrefix, prefixLength) != 0)
        return KorvaStr();
    const char* digits = propertyPath + prefixLength;
    char* end = nullptr;
    // strtol stops at the closing bracket. If there is no digit at all, end stays equal to digits,
    // which is checked below.
    const long index = strtol(digits, &end, 10);
    SkinnedMeshRenderer* renderer = ClassTestedCast<SkinnedMeshRenderer>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // number. A number too large for long is clamped by strtol and then fails the size test.
    if (end == digits || mesh == nullptr || index < 0 || (size_t)index >= mesh->GetBlendShapeData().channels.size())
        return KorvaStr();
    KorvaStr attribute(kBlendShapeAttributePrefix);
    attribute += GetChannelName(mesh->GetBlendShapeData(), (int)index);
    return attribute;
}

// Goes back from the stored channel index to the path, so index 2 gives
// "m_BlendShapeWeights.Array.data[2]". The mesh is not needed for this.
KorvaStr BlendshapePropertyBinding::CurveAttributeToSerializedPath(const BoundCurve& bound) const
{
    KorvaStr path(kBlendShapeWeightsPathPrefix);
    path += std::to_string(bound.GetHandlerWord()).c_str();
    path += "]";
    return path;
}

void InitializeBlendshapePropertyBinding()
{
    // A repeated call keeps the installed instance and does not allocate or register a second one.
    if (s_BlendshapeBinding != nullptr)
        return;
    s_BlendshapeBinding = KORVA_NEW(BlendshapePropertyBinding, kMemAnimation)();
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(kSkinnedMeshRendererClassID, BlendshapePropertyBinding::kCustomBindingType, s_BlendshapeBinding);
}

void CleanupBlendshapePropertyBinding()
{
    if (s_BlendshapeBinding == nullptr)
        return;
    // Unregistered before it is deleted, so that the cache does not keep a pointer to a destroyed
    // binding.
    GenericAnimationBindingCache::UnregisterIfInstalled(BlendshapePropertyBinding::kCustomBindingType, s_BlendshapeBinding);
    KORVA_DELETE(s_BlendshapeBinding, kMemAnimation);
}
