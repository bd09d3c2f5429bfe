// AnimationBinder: turns a legacy clip curve's address (transform path, class, attribute and
// script) into a write target in the scene, writes float values to those targets, and samples a
// single clip onto a game object. One instance lives from start-up to shutdown.
#pragma once

#include <cstdint>
#include <map>

#include <sparsehash/dense_hash_map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

class AnimationClip;
class MonoScript;
class Object;
class Transform;
class TypeTree;
namespace Korva { class GameObject; }

// The key of a legacy curve; the strings belong to the clip.
struct CurveID
{
    const char* path;
    int32_t classID;
    const char* attribute;
    MonoScript* script;
    uint32_t hash;

    CurveID() : path(""), classID(0), attribute(""), script(nullptr), hash(0) {}
    CurveID(const char* inPath, int32_t inClassID, MonoScript* inScript, const char* inAttribute, uint32_t inHash)
        : path(inPath), classID(inClassID), attribute(inAttribute), script(inScript), hash(inHash)
    {
    }
    // Computes the hash once: 0 means not computed and 1 marks deleted keys, so neither results.
    void CalculateHash();
    static uint32_t CalculateHash(const char* path, const char* attribute);

    bool operator==(const CurveID& other) const;
};

// The hash a clip's curve record caches for its key, computed on first use.
template<class Record>
uint32_t CurveRecordHash(Record& record, const char* attribute)
{
    if (record.hash == 0)
        record.hash = (int32_t)CurveID::CalculateHash(record.path.c_str(), attribute);
    return (uint32_t)record.hash;
}

// The PJW hash of the System V object format, over the bytes taken as signed characters.
uint32_t ElfHash(const char* text);

struct hash_curve
{
    size_t operator()(const CurveID& curve) const { return curve.hash; }
};

// Bind types; for the material kinds (11 to 13) the word also holds the property index in bits
// 4 to 23 and the component in bits 28 to 31, for blend shapes the channel above bit 4.
enum AnimationBindType
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindFloat = 5,
    kBindFloatToBool = 6,
    kBindBlendShape = 7,
    kBindGameObjectActive = 8,
    kBindMaterialPPtr = 9,
    kBindSpritePPtr = 10,
    kBindMaterialFloat = 11,
    kBindMaterialColor = 12,
    kBindMaterialScaleAndOffset = 13,
};

struct BoundCurveDeprecated
{
    int32_t targetInstanceID = 0;
    // For material targets, the material index held as an integer.
    void* targetPtr = nullptr;
    uint32_t targetType = kUnbound;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
};

class AnimationBinder
{
public:
    typedef google::dense_hash_map<CurveID, uint32_t, hash_curve, std::equal_to<CurveID>, stl_allocator<std::pair<const CurveID, uint32_t>, kMemAnimationId> >
        CurveIDLookup;
    typedef dynamic_array<BoundCurveDeprecated> BoundCurves;
    typedef dynamic_array<Transform*> AffectedRootTransforms;

    AnimationBinder() = default;
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    static void StaticInitialize();
    static void StaticDestroy();

    static void InitCurveIDLookup(CurveIDLookup& lookup);
    // Keys are numbered 0, 1, 2 … in the order they were first inserted.
    static uint32_t InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& curveID);
    static void RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& curves);

    // Binds every key below root; affectedRoots gets the highest animated transforms and mask
    // the Transform channels animated (1 position, 2 rotation, 8 scale).
    void BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& outCurves, AffectedRootTransforms& affectedRoots, int& affectedMask);
    void BindCurves(const CurveIDLookup& lookup, Korva::GameObject& gameObject, BoundCurves& outCurves);
    bool BindCurve(const CurveID& curveID, BoundCurveDeprecated& bound, Transform& root);
    // Resolves the attribute of target; false leaves the pointer null and the bind type 0.
    bool CalculateTargetPtr(int classID, Object* target, const char* attribute, void** targetPtr, uint32_t* type);

    static bool SetFloatValue(const BoundCurveDeprecated& bind, float value);
    static void SetValueAwakeGeneric(const BoundCurveDeprecated& bind);

private:
    bool CalculateTargetPtrFromTypeTree(int classID, Object& target, const char* attribute, void** targetPtr, uint32_t* type);

    std::map<int, TypeTree*, std::less<int>, stl_allocator<std::pair<const int, TypeTree*>, kMemAnimationId> > m_TypeTreeCache;
};

AnimationBinder& GetAnimationBinder();

// The bind type of a type tree node that float curves can drive; 0 for any other.
uint32_t GetAnimatableBindType(const TypeTree& node);

// Samples one clip onto gameObject at time, once. An Animator on the object that accepts the
// clip samples it instead.
void SampleAnimation(Korva::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
