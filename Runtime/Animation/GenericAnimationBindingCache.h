// The generic binding cache: the address of one animated value (GenericBinding), its resolution
// against a hierarchy (BoundCurve), the per-class tables of animatable float and bool fields that
// make binding a binary search, the registry of custom property handlers that other subsystems
// install, and the reads and writes of bound values.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

class MonoScript;
class Object;
class Transform;
class TypeTree;
namespace Korva { class GameObject; }

namespace KorvaEngine
{
namespace Animation
{
// One animated value or value group. Stored in 20 bytes: path, attribute, the script as a
// reference, then the narrow fields.
struct GenericBinding
{
    // Hash of the transform path under the animated root; 0 for the root.
    uint32_t path = 0;
    // Hash of the property path, a Transform channel (1 to 3), a muscle curve or a handler's number.
    uint32_t attribute = 0;
    // The script class of a script binding, as an instance ID; 0 for none.
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    DECLARE_SERIALIZE(GenericBinding)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(path);
        TRANSFER(attribute);
        PPtr<Object> scriptReference(script);
        transfer.Transfer(scriptReference, "script");
        script = scriptReference.GetInstanceID();
        TRANSFER(classID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
    }
};

// The custom kinds; a handler kind is the slot its handler sits in.
enum
{
    kBindMuscle = 8,
    kCustomBindingSlotCount = 25
};

// How a bound curve is written; 20 to 24 are the custom kinds of the handlers.
enum BoundCurveBindType
{
    kBindTypeUnbound = 0,
    kBindTypeTransformPosition = 1,
    kBindTypeTransformRotation = 2,
    kBindTypeTransformScale = 3,
    kBindTypeFloat = 5,
    kBindTypeBool = 6,
    kBindTypeGameObjectActive = 7
};

// A Transform binding of the path: attribute 1 position, 2 rotation, 3 scale.
void CreateTransformBinding(const KorvaStr& path, int attribute, GenericBinding& outputBinding);
// A humanoid muscle: the attribute is the muscle clip's curve number.
bool IsMuscleBinding(const GenericBinding& binding);

// What the curves of a clip's muscle clip drive, one binding per curve group in curve order,
// and the objects its object-reference curves index into.
struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings { MemLabelId(kMemAnimationId, get_current_allocation_root_header_internal()) };
    dynamic_array<PPtr<Object> > pptrCurveMapping { MemLabelId(kMemAnimationId, get_current_allocation_root_header_internal()) };

    DECLARE_SERIALIZE(AnimationClipBindingConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(genericBindings);
        TRANSFER(pptrCurveMapping);
    }
};

class IAnimationBinding;

// A binding resolved against one hierarchy; the writers skip it while bindType is 0.
struct BoundCurve
{
    // The field's address for bind types 5 and 6; a custom handler keeps its own word here.
    void* targetPtr = nullptr;
    int32_t bindType = kBindTypeUnbound;
    const IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;

    uintptr_t GetHandlerWord() const { return reinterpret_cast<uintptr_t>(targetPtr); }
    void SetHandlerWord(uintptr_t word) { targetPtr = reinterpret_cast<void*>(word); }
};

// The property handlers of other subsystems, one per custom kind.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bound) const = 0;
    // Whether the handler serves the attribute text; it may rewrite the binding's attribute.
    virtual bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const = 0;
    // The bound value type (100001 bool, 100002 float, a class ID for references), −1 when it
    // cannot bind.
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual KorvaStr SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const;
    virtual KorvaStr CurveAttributeToSerializedPath(const BoundCurve& bound) const;

protected:
    // Deleted by whoever made it, as its own class.
    ~IAnimationBinding() {}
};

// One animatable field of a class: 12 bytes, sorted by attributeHash.
struct CachedBinding
{
    uint32_t attributeHash;
    // From the object's start, or for script classes from the script instance's start.
    int32_t offset;
    int32_t bindType;
};

// The table of one class; header, entries and bucket starts are one block of the animation label.
struct CachedComponentBindings
{
    // Null for native classes.
    MonoClass* scriptClass;
    int32_t classID;
    uint64_t count;
    CachedBinding* bindings;
    // Attribute hashes are CRCs, spread evenly: their top bits pick a bucket, and bucket b's
    // entries are bindings[bucketStarts[b]] up to bindings[bucketStarts[b + 1]].
    uint32_t bucketShift;
    uint32_t* bucketStarts;
};

// Input of the path conversions.
struct EditorCurveBinding
{
    KorvaStr path;
    KorvaStr attribute;
    int32_t classID = 0;
    MonoScript* script = nullptr;
    bool isPPtrCurve = false;
};

// Fields of a type tree that a curve can drive: float, bool and UInt8 marked as bool, each with
// the hash of its dotted path. instance (script classes) is where the fields' direct pointers are
// measured from, fields at or past instanceSize being dropped; without it the nodes' byte offsets
// count. The entries come sorted by hash.
void CollectAnimatableFields(const TypeTree& root, const void* instance, int instanceSize, dynamic_array<CachedBinding>& bindings);
// A table of the sorted entries in one block; freed with DestroyComponentBindingTable.
CachedComponentBindings* CreateComponentBindingTable(int classID, MonoClass* scriptClass, const dynamic_array<CachedBinding>& sortedEntries);
void DestroyComponentBindingTable(CachedComponentBindings* table);
// The first entry of the table whose hash is the attribute's, or null.
inline const CachedBinding* FindCachedBinding(const CachedComponentBindings& table, uint32_t attributeHash)
{
    // A 64-bit shift: a table of one bucket shifts by 32.
    const uint64_t bucket = (uint64_t)attributeHash >> table.bucketShift;
    uint32_t entry = table.bucketStarts[bucket];
    const uint32_t end = table.bucketStarts[bucket + 1];
    while (entry < end && table.bindings[entry].attributeHash < attributeHash)
        ++entry;
    return entry < end && table.bindings[entry].attributeHash == attributeHash ? &table.bindings[entry] : nullptr;
}

class GenericAnimationBindingCache
{
public:
    struct CustomBinding
    {
        int32_t classID;
        int32_t customType;
    };
    // One slot per class ID of the class registry.
    enum { kClassTableCount = 235 };

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // Records (classID, customType) and makes handler the kind's handler; a kind outside the
    // slots is refused with an error.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* handler);
    // Empties the kind's slot and drops its records.
    void UnregisterIAnimationBinding(int customType);
    // The handlers' class clean-up: unregisters handler when it still serves the kind and the
    // cache still exists.
    static void UnregisterIfInstalled(int customType, const IAnimationBinding* handler);
    IAnimationBinding* GetIAnimationBinding(int customType) const;
    // The first kind registered for exactly this class whose handler is installed, or −1.
    int GetCustomBindingTypeForClass(int classID) const;
    IAnimationBinding* GetIAnimationBindingForClass(int classID) const;

    // The bind operations: out is cleared by the caller and written only on the paths the
    // results describe; −1 when nothing was bound.
    int BindGeneric(const GenericBinding& binding, Transform& bound, BoundCurve& out);
    int BindPPtrGeneric(const GenericBinding& binding, Transform& bound, BoundCurve& out);
    int BindCustom(const GenericBinding& binding, Transform& bound, BoundCurve& out) const;
    int BindScript(const GenericBinding& binding, Transform& bound, BoundCurve& out);
    int BindGenericComponent(const GenericBinding& binding, Transform& bound, BoundCurve& out);

    void CreateGenericBinding(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute, bool isPPtrCurve,
        GenericBinding& outputBinding) const;

    KorvaStr SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const;
    KorvaStr CurveAttributeToSerializedPath(Korva::GameObject& root, const EditorCurveBinding& binding) const;

    // Script classes change with the domain: their tables go.
    static void DidReloadDomain();
    static void Clear(dynamic_array<CachedComponentBindings*>& tables);

    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

private:
    static CachedComponentBindings* GenerateComponentBinding(int classID, MonoObject* scriptInstance, MonoClass* scriptClass, Object& component);

    dynamic_array<CustomBinding> m_CustomBindings;
    dynamic_array<IAnimationBinding*> m_CustomBindingHandlers;
    dynamic_array<CachedComponentBindings*> m_ClassBindings;
    dynamic_array<CachedComponentBindings*> m_ScriptBindings;
    uint32_t m_IsActiveHash;
};

// Made by the runtime initializer of order 0, or on first use by code that runs without the
// ordered initialisers (tools, tests).
GenericAnimationBindingCache& GetGenericAnimationBindingCache();
void InitializeGenericAnimationBindingCache();
void CleanupGenericAnimationBindingCache();

float GetBoundCurveFloatValue(const BoundCurve& bound);
void SetBoundCurveFloatValue(const BoundCurve& bound, float value);
int GetBoundCurveIntValue(const BoundCurve& bound);
void SetBoundCurveIntValue(const BoundCurve& bound, int value);
// Writes in place (bind types 5 and 6) pass no setter: the writer wakes the target afterwards.
bool ShouldAwakeGeneric(const BoundCurve& bound);
void BoundCurveValueAwakeGeneric(Object& target);

Object* FindAnimatedObject(Korva::GameObject& root, const EditorCurveBinding& binding);
}
}
