// The argument types through which internal calls receive script objects: a wrapper of an
// engine object resolved to its object on each use, a wrapper under construction that a
// create-style member binds, and a script object that owns a native value through its first field.
#pragma once

#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// The wrapper of an engine object of class T (or derived). A live wrapper resolves through its
// cached pointer; one without it through its instance ID, which loads persistent objects and
// tests the class. Trivially copyable: the runtime passes it as the bare object reference.
template<class T>
class ReadOnlyScriptingObjectOfType
{
public:
    ReadOnlyScriptingObjectOfType() = default;
    ReadOnlyScriptingObjectOfType(ScriptingObjectPtr object) : m_Object(object) {}

    // Null for a null wrapper, a destroyed object or an object of an unrelated class.
    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        if (void* cached = Scripting::GetCachedPtrFromScriptingWrapper(m_Object))
            return static_cast<T*>(static_cast<Object*>(cached));
        return dynamic_instanceID_cast<T*>(Scripting::GetInstanceIDFromScriptingWrapper(m_Object));
    }

    // Raises the empty null-reference exception when the object is missing.
    T& GetReference() const
    {
        T* object = GetPtr();
        if (object == nullptr)
            Scripting::RaiseNullExceptionObject(m_Object);
        return *object;
    }

    T* operator->() const { return &GetReference(); }
    T& operator*() const { return GetReference(); }
    operator T*() const { return GetPtr(); }

    bool IsNull() const { return m_Object == nullptr; }
    bool IsValid() const { return GetPtr() != nullptr; }
    int GetInstanceID() const { return Scripting::GetInstanceIDFromScriptingWrapper(m_Object); }
    ScriptingObjectPtr GetScriptingObject() const { return m_Object; }

private:
    ScriptingObjectPtr m_Object = nullptr;
};

// The script object whose constructor a create-style member runs: after the engine object is
// made, the wrapper is bound to it (unless the object already has a wrapper, which stays).
template<class T>
class ScriptingObjectOfType : public ReadOnlyScriptingObjectOfType<T>
{
public:
    ScriptingObjectOfType() = default;
    ScriptingObjectOfType(ScriptingObjectPtr object) : ReadOnlyScriptingObjectOfType<T>(object) {}

    // The wrapper now bound to the object.
    ScriptingObjectPtr SetCachedPtr(T* object) const
    {
        return Scripting::ConnectScriptingWrapperToObject(this->GetScriptingObject(), object);
    }
};

// A script object owning a native value (not an engine object) through the pointer in its
// first field: made by its Init member, freed by its Cleanup, Destroy... or Release... member.
template<class T>
class ScriptingObjectWithIntPtrField
{
public:
    ScriptingObjectWithIntPtrField() = default;
    ScriptingObjectWithIntPtrField(ScriptingObjectPtr object) : m_Object(object) {}

    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        void* value;
        memcpy(&value, reinterpret_cast<const char*>(m_Object) + Scripting::kFirstFieldOffset, sizeof(value));
        return static_cast<T*>(value);
    }

    // Init members store without any test.
    void SetPtr(T* value) const
    {
        void* stored = value;
        memcpy(reinterpret_cast<char*>(m_Object) + Scripting::kFirstFieldOffset, &stored, sizeof(stored));
    }

    // Raises the empty null-reference exception for a null object or a null field.
    T& GetReference() const
    {
        T* value = GetPtr();
        if (value == nullptr)
            Scripting::RaiseNullExceptionObject(m_Object);
        return *value;
    }

    T* operator->() const { return &GetReference(); }
    T& operator*() const { return GetReference(); }
    operator T*() const { return GetPtr(); }

    bool IsNull() const { return m_Object == nullptr; }
    ScriptingObjectPtr GetScriptingObject() const { return m_Object; }

private:
    ScriptingObjectPtr m_Object = nullptr;
};
