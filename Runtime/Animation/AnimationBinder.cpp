// AnimationBinder: curve keys, target resolution through the engine's setters and the type
// trees, writing float values, and one-shot sampling of a clip.
#include "Runtime/Animation/AnimationBinder.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PROFILER_INFORMATION(gSampleAnimation, "GameObject.SampleAnimation", kProfilerAnimation);

AnimationBinder* gAnimationBinder = nullptr;
RegisterRuntimeInitializeAndCleanup gAnimationBinderCallbacks(&AnimationBinder::StaticInitialize, &AnimationBinder::StaticDestroy);

const uint32_t kBindTypeKindMask = 0xF;
const uint32_t kPropertyIndexMask = 0xFFFFF;
const float kBoolThreshold = 0.001f;

bool AsBool(float value)
{
    return value > kBoolThreshold || value < -kBoolThreshold;
}

void ClearTemporaryFlags(Transform& transform)
{
    transform.SetTemporaryFlag(false);
    for (int index = 0; index < transform.GetChildrenCount(); ++index)
        ClearTemporaryFlags(*transform.GetChild(index));
}

void CollectFlaggedRoots(Transform& transform, AnimationBinder::AffectedRootTransforms& roots)
{
    for (int index = 0; index < transform.GetChildrenCount(); ++index)
    {
        Transform& child = *transform.GetChild(index);
        if (child.GetTemporaryFlag())
            roots.push_back(&child);
        else
            CollectFlaggedRoots(child, roots);
    }
}

// The object a key's class addresses on gameObject: the game object itself for class 1, the
// renderer for material properties, else the component of that class and script.
Object* FindTargetObject(Korva::GameObject& gameObject, int classID, MonoScript* script)
{
    if (classID == kGameObjectClassID)
        return &gameObject;
    return GetComponentWithScript(gameObject, classID == kMaterialClassID ? kRendererClassID : classID, script);
}

Transform* FindTransform(Transform& root, const char* path)
{
    return path[0] == '\0' ? &root : FindRelativeTransformWithPath(&root, path);
}

// Parses "[n].property.suffix" or "property.suffix" or "property" of a material curve.
bool CalculateMaterialBinding(const char* attribute, void** targetPtr, uint32_t* type)
{
    long materialIndex = 0;
    const char* rest = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        materialIndex = StringToInt(attribute + 1);
        // Not a material slot; stored in the pointer it would read as a huge index.
        if (materialIndex < 0)
            return false;
        rest = dot + 1;
    }
    uint32_t kind = kBindMaterialFloat;
    uint32_t component = 0;
    const char* dot = std::strchr(rest, '.');
    std::string propertyName(rest);
    if (dot != nullptr)
    {
        propertyName.assign(rest, (size_t)(dot - rest));
        const char* suffix = dot + 1;
        const char last = std::strlen(suffix) > 0 ? suffix[std::strlen(suffix) - 1] : '\0';
        kind = kBindMaterialColor;
        switch (suffix[0])
        {
        case 'a': case 'w': component = 3; break;
        case 'b': case 'z': component = 2; break;
        case 'g': case 'y': component = 1; break;
        case 'x': component = 0; break;
        case 'r':
            if (suffix[1] != '\0')
                return false;
            component = 0;
            break;
        case 'o':
            kind = kBindMaterialScaleAndOffset;
            component = last == 'x' ? 2 : 3;
            break;
        case 's':
            kind = kBindMaterialScaleAndOffset;
            component = last == 'x' ? 0 : 1;
            break;
        default:
            return false;
        }
    }
    Tintcraft::FastPropertyName property(propertyName.c_str());
    *targetPtr = reinterpret_cast<void*>((uintptr_t)materialIndex);
    *type = kind | (((uint32_t)property.index & kPropertyIndexMask) << 4) | (component << 28);
    return true;
}

int ScriptInstanceSize(MonoBehaviour& behaviour)
{
    MonoClass* klass = behaviour.GetClass();
    if (klass == nullptr)
        return 0;
    return InScriptRunningState([&] { return mono_class_instance_size(klass); });
}
} // namespace

uint32_t ElfHash(const char* text)
{
    uint32_t hash = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        hash = (hash << 4) + (uint32_t)(int32_t)*c;
        const uint32_t high = hash & 0xF0000000u;
        if (high != 0)
            hash ^= high >> 24;
        hash &= ~high;
    }
    return hash;
}

uint32_t CurveID::CalculateHash(const char* path, const char* attribute)
{
    const uint32_t hash = ElfHash(path) ^ ElfHash(attribute) ^ 4u;
    return hash < 2 ? 2 : hash;
}

void CurveID::CalculateHash()
{
    hash = CalculateHash(path, attribute);
}

bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && classID == other.classID && std::strcmp(path, other.path) == 0 && std::strcmp(attribute, other.attribute) == 0 &&
        script == other.script;
}

AnimationBinder& GetAnimationBinder()
{
    return *gAnimationBinder;
}

AnimationBinder::~AnimationBinder()
{
    for (auto& entry : m_TypeTreeCache)
        KORVA_DELETE(entry.second, kMemAnimation);
    m_TypeTreeCache.clear();
}

void AnimationBinder::StaticInitialize()
{
    gAnimationBinder = KORVA_NEW(AnimationBinder, kMemAnimation)();
}

void AnimationBinder::StaticDestroy()
{
    KORVA_DELETE(gAnimationBinder, kMemAnimation);
    gAnimationBinder = nullptr;
}

void AnimationBinder::InitCurveIDLookup(CurveIDLookup& lookup)
{
    lookup.set_empty_key(CurveID("", -1, nullptr, "", 0));
    lookup.set_deleted_key(CurveID("", -1, nullptr, "", 1));
    lookup.resize(1024);
}

uint32_t AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& curveID)
{
    return lookup.insert(std::make_pair(curveID, (uint32_t)lookup.size())).first->second;
}

void AnimationBinder::RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& curves)
{
    // Right after BindCurves every key has its entry; unbound entries keep bind type 0 and every
    // writer skips them.
    if (lookup.size() == curves.size())
        return;
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& outCurves, AffectedRootTransforms& affectedRoots, int& affectedMask)
{
    outCurves.resize_initialized(lookup.size());
    affectedRoots.clear();
    affectedMask = 0;
    ClearTemporaryFlags(root);

    for (const auto& entry : lookup)
    {
        const CurveID& key = entry.first;
        BoundCurveDeprecated& bound = outCurves[entry.second];
        bound = BoundCurveDeprecated();
        Transform* transform = FindTransform(root, key.path);
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        Object* target = FindTargetObject(*transform->GetGameObjectPtr(), key.classID, key.script);
        void* targetPtr = nullptr;
        uint32_t type = kUnbound;
        if (target == nullptr || !CalculateTargetPtr(key.classID, target, key.attribute, &targetPtr, &type))
            continue;
        if (key.classID == kTransformClassID)
        {
            transform->SetTemporaryFlag(true);
            if (BeginsWith(key.attribute, "m_LocalRotation"))
                affectedMask |= 2;
            else if (BeginsWith(key.attribute, "m_LocalPosition"))
                affectedMask |= 1;
            else if (BeginsWith(key.attribute, "m_LocalScale"))
                affectedMask |= 8;
        }
        bound.targetInstanceID = target->GetInstanceID();
        bound.targetPtr = targetPtr;
        bound.targetType = type;
        bound.targetObject = target;
    }

    if (root.GetTemporaryFlag())
        affectedRoots.push_back(&root);
    else
        CollectFlaggedRoots(root, affectedRoots);
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Korva::GameObject& gameObject, BoundCurves& outCurves)
{
    Transform* root = static_cast<Transform*>(gameObject.QueryComponentImplementation(kTransformClassID));
    if (root == nullptr)
        return;
    AffectedRootTransforms roots;
    int mask = 0;
    BindCurves(lookup, *root, outCurves, roots, mask);
}

bool AnimationBinder::BindCurve(const CurveID& curveID, BoundCurveDeprecated& bound, Transform& root)
{
    Transform* transform = FindTransform(root, curveID.path);
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return false;
    Object* target = FindTargetObject(*transform->GetGameObjectPtr(), curveID.classID, curveID.script);
    void* targetPtr = nullptr;
    uint32_t type = kUnbound;
    if (target == nullptr || !CalculateTargetPtr(curveID.classID, target, curveID.attribute, &targetPtr, &type))
        return false;
    bound.targetInstanceID = target->GetInstanceID();
    bound.targetPtr = targetPtr;
    bound.targetType = type;
    bound.targetObject = target;
    return true;
}

bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, const char* attribute, void** targetPtr, uint32_t* type)
{
    *targetPtr = nullptr;
    *type = kUnbound;
    if (target == nullptr)
        return false;
    if (classID == kGameObjectClassID && std::strcmp(attribute, "m_IsActive") == 0)
    {
        *targetPtr = target;
        *type = kBindGameObjectActive;
        return true;
    }
    if (classID == kTransformClassID)
    {
        Transform& transform = static_cast<Transform&>(*target);
        // The blend writes the local values in place and then wakes the transform.
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalPosition());
            *type = kBindTransformPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            *targetPtr = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            *type = kBindTransformRotation;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalScale());
            *type = kBindTransformScale;
            return true;
        }
    }
    if (classID == kMaterialClassID)
    {
        if (CalculateMaterialBinding(attribute, targetPtr, type))
            return true;
        *targetPtr = nullptr;
        *type = kUnbound;
        return false;
    }
    if (classID == kSkinnedMeshRendererClassID && BeginsWith(attribute, "blendShape."))
    {
        SkinnedMeshRenderer& renderer = static_cast<SkinnedMeshRenderer&>(*target);
        Mesh* mesh = renderer.GetMesh();
        const int channel = mesh != nullptr ? GetChannelIndex(mesh->GetBlendShapeData(), attribute + std::strlen("blendShape.")) : -1;
        if (channel >= 0)
        {
            *targetPtr = &renderer;
            *type = (uint32_t)channel * 16u + kBindBlendShape;
            return true;
        }
    }
    return CalculateTargetPtrFromTypeTree(classID, *target, attribute, targetPtr, type);
}

bool AnimationBinder::CalculateTargetPtrFromTypeTree(int classID, Object& target, const char* attribute, void** targetPtr, uint32_t* type)
{
    const bool script = classID == kMonoBehaviourClassID;
    TypeTree* tree = nullptr;
    TypeTree scriptTree;
    if (script)
    {
        // A script's fields depend on its class: never cached.
        GenerateTypeTree(target, &scriptTree);
        tree = &scriptTree;
    }
    else
    {
        auto cached = m_TypeTreeCache.find(classID);
        if (cached == m_TypeTreeCache.end())
        {
            TypeTree* generated = KORVA_NEW(TypeTree, kMemAnimation)();
            GenerateTypeTree(target, generated);
            cached = m_TypeTreeCache.insert(std::make_pair(classID, generated)).first;
        }
        tree = cached->second;
    }

    const TypeTree* node = FindAttributeInTypeTreeNoArrays(*tree, attribute);
    if (node == nullptr)
        return false;
    void* address = nullptr;
    if (script)
    {
        // Only the script instance's own fields: the blend writes through this address later.
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(target);
        MonoObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            return false;
        const char* begin = reinterpret_cast<const char*>(instance);
        const char* field = static_cast<const char*>(node->m_DirectPtr);
        if (field == nullptr || field < begin || field >= begin + ScriptInstanceSize(behaviour))
            return false;
        address = node->m_DirectPtr;
    }
    else
    {
        if (node->m_ByteOffset == -1)
            return false;
        address = reinterpret_cast<char*>(&target) + node->m_ByteOffset;
    }
    const uint32_t bindType = GetAnimatableBindType(*node);
    if (bindType == kUnbound)
        return false;
    *targetPtr = address;
    *type = bindType;
    return true;
}

uint32_t GetAnimatableBindType(const TypeTree& node)
{
    if (node.m_Type == "float")
        return kBindFloat;
    if (node.m_Type == "bool")
        return kBindFloatToBool;
    if (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaTreatIntegerValueAsBoolean) != 0)
        return kBindFloatToBool;
    if (node.m_Type == "PPtr<Material>")
        return kBindMaterialPPtr;
    if (node.m_Type == "PPtr<Sprite>")
        return kBindSpritePPtr;
    return kUnbound;
}

bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bind, float value)
{
    const uint32_t kind = bind.targetType & kBindTypeKindMask;
    switch (kind)
    {
    case kBindFloat:
        *static_cast<float*>(bind.targetPtr) = value;
        return true;
    case kBindFloatToBool:
        *static_cast<uint8_t*>(bind.targetPtr) = AsBool(value) ? 1 : 0;
        return true;
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(bind.targetObject)->SetBlendShapeWeight(bind.targetType >> 4, value);
        return true;
    case kBindGameObjectActive:
        static_cast<Korva::GameObject*>(bind.targetObject)->SetSelfActive(AsBool(value));
        return true;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialScaleAndOffset:
    {
        Renderer& renderer = *static_cast<Renderer*>(bind.targetObject);
        // Compared unsigned: an index read from a negative number is no material.
        const uintptr_t materialIndex = reinterpret_cast<uintptr_t>(bind.targetPtr);
        if (materialIndex >= (uintptr_t)(uint32_t)renderer.GetMaterialCount())
            return false;
        Korva::Material* material = renderer.GetAndAssignInstantiatedMaterial((int)materialIndex, true);
        if (material == nullptr)
            return false;
        Tintcraft::FastPropertyName property;
        property.index = (int32_t)((bind.targetType >> 4) & kPropertyIndexMask);
        const int component = (int)(bind.targetType >> 28);
        if (kind == kBindMaterialScaleAndOffset)
            material->SetTextureScaleAndOffsetIndexed(property, component, value);
        else if (kind == kBindMaterialColor)
            material->SetColorIndexed(property, component, value);
        else
            material->SetFloat(property, value);
        return true;
    }
    default:
        return false;
    }
}

void AnimationBinder::SetValueAwakeGeneric(const BoundCurveDeprecated& bind)
{
    const uint32_t kind = bind.targetType & kBindTypeKindMask;
    if ((kind == kBindFloat || kind == kBindFloatToBool) && bind.targetObject != nullptr)
        bind.targetObject->AwakeFromLoad(kAwakeDefault);
}

namespace
{
template<class Records, class Write>
void SampleTransformCurves(AnimationBinder& binder, Records& records, const char* attribute, Transform& root, float time, Write write)
{
    for (auto& record : records)
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        CurveID key(record.path.c_str(), kTransformClassID, nullptr, attribute, CurveRecordHash(record, attribute));
        BoundCurveDeprecated bound;
        if (!binder.BindCurve(key, bound, root))
            continue;
        write(bound.targetPtr, record.curve.EvaluateClamp(time));
        bound.targetObject->AwakeFromLoad(kAwakeDefault);
    }
}
} // namespace

void SampleAnimation(Korva::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    PROFILER_AUTO(gSampleAnimation, &gameObject);
    const float wrapped = WrapTime(time, clip.GetRange(), wrapMode);
    Animator* animator = static_cast<Animator*>(gameObject.QueryComponentImplementation(kAnimatorClassID));
    if (animator != nullptr && animator->Sample(clip, time))
        return;
    Transform* root = static_cast<Transform*>(gameObject.QueryComponentImplementation(kTransformClassID));
    if (root == nullptr)
        return;
    AnimationBinder& binder = GetAnimationBinder();

    SampleTransformCurves(binder, clip.GetRotationCurves(), "m_LocalRotation", *root, wrapped, [](void* target, Quaternionf rotation) {
        const float length = Magnitude(rotation);
        *static_cast<Quaternionf*>(target) = length < 1e-5f ? Quaternionf::identity : rotation / length;
    });
    const auto writeVector = [](void* target, const Vector3f& value) { *static_cast<Vector3f*>(target) = value; };
    SampleTransformCurves(binder, clip.GetPositionCurves(), "m_LocalPosition", *root, wrapped, writeVector);
    SampleTransformCurves(binder, clip.GetScaleCurves(), "m_LocalScale", *root, wrapped, writeVector);

    for (AnimationClip::FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        MonoScript* script = record.script;
        CurveID key(record.path.c_str(), record.classID, script, record.attribute.c_str(), CurveRecordHash(record, record.attribute.c_str()));
        BoundCurveDeprecated bound;
        if (!binder.BindCurve(key, bound, *root))
            continue;
        if (AnimationBinder::SetFloatValue(bound, record.curve.EvaluateClamp(wrapped)))
            AnimationBinder::SetValueAwakeGeneric(bound);
    }
}
