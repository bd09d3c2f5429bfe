// The generic binding cache's registry of custom bindings: for each class whose properties the
// animation system does not bind itself, a binding object that turns curve attributes into
// bound curves and reads and writes their values on the target object.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Object;

// A curve's binding as generated: its target class and the custom binding that serves it.
// Stored in 20 bytes: path, attribute, the script as a reference, then the narrow fields.
struct GenericBinding
{
    uint32_t path = 0;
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

// A Transform binding of the path: attribute 1 position, 2 rotation, 3 scale.
void CreateTransformBinding(const KorvaStr& path, int attribute, GenericBinding& outputBinding);
// A humanoid muscle: the attribute is the muscle clip's curve number.
bool IsMuscleBinding(const GenericBinding& binding);

// What the curves of a clip's muscle clip drive, one binding per curve in curve order, and the
// objects its object-reference curves index into.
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

// A curve bound to its target object.
struct BoundCurve
{
    // The handler's own word: a custom binding keeps here which property of the target it binds.
    uint64_t attribute = 0;
    Object* targetObject = nullptr;
    void* targetPtr = nullptr;
    int targetType = 0;
    const class IAnimationBinding* customBinding = nullptr;
};

class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bound) const = 0;
    virtual bool GenerateBinding(const KorvaStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const = 0;
    // The type tag of the bound value.
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual KorvaStr SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const;
    virtual KorvaStr CurveAttributeToSerializedPath(const BoundCurve& bound) const;

protected:
    // Deleted by whoever made it, as its own class.
    ~IAnimationBinding() {}
};

class GenericAnimationBindingCache
{
public:
    enum { kMaxCustomBindings = 32 };

    // The binding that custom binding number customType stands for, serving class classID.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);
    void UnregisterIAnimationBinding(int customType);
    IAnimationBinding* GetIAnimationBinding(int customType) const;
    // The custom binding registered for the class, or null.
    IAnimationBinding* GetIAnimationBindingForClass(int classID) const;
    int GetCustomBindingTypeForClass(int classID) const;

private:
    IAnimationBinding* m_Bindings[kMaxCustomBindings] = {};
    int m_ClassIDs[kMaxCustomBindings] = {};
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();
