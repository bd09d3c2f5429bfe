// Persistent references between objects. PPtr keeps only the instance ID and finds (and if
// needed loads) the object on every dereference; ImmediatePtr keeps the ID until first use and
// then the object's address. Both are stored as the pair "m_FileID", "m_PathID".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferPPtr.h"

// "PPtr<" + the class name + ">", built at compile time: the type name of a reference field.
template<class T>
struct PPtrTypeString
{
    static constexpr std::string_view kClassName = T::GetClassStringStatic();
    static constexpr std::array<char, kClassName.size() + 7> Build()
    {
        std::array<char, kClassName.size() + 7> text {};
        const std::string_view prefix = "PPtr<";
        size_t at = 0;
        for (char c : prefix)
            text[at++] = c;
        for (char c : kClassName)
            text[at++] = c;
        text[at++] = '>';
        text[at] = '\0';
        return text;
    }
    static constexpr std::array<char, kClassName.size() + 7> kText = Build();
};

template<class T>
class PPtr
{
public:
    PPtr() = default;
    PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }
    PPtr& operator=(int instanceID)
    {
        m_InstanceID = instanceID;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // The ID may come from data: an object of another class reads as none.
    operator T*() const { return ClassTestedCast<T>(Object::IDToPointer(m_InstanceID)); }
    T* operator->() const { return ClassTestedCast<T>(Object::IDToPointer(m_InstanceID)); }
    T& operator*() const { return *ClassTestedCast<T>(Object::IDToPointer(m_InstanceID)); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    static const char* GetTypeString() { return PPtrTypeString<T>::kText.data(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPPtr(m_InstanceID, transfer);
    }

private:
    int32_t m_InstanceID = 0;
};

template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Target(reinterpret_cast<uintptr_t>(static_cast<Object*>(object))) {}

    ImmediatePtr& operator=(T* object)
    {
        m_Target = reinterpret_cast<uintptr_t>(static_cast<Object*>(object));
        return *this;
    }

    // Unresolved until first use: instance IDs are even, so the low bit marks the stored ID.
    void AssignInstanceID(int instanceID) { m_Target = (uintptr_t)((uint32_t)instanceID | 1u); }

    int GetInstanceID() const
    {
        if (m_Target == 0 || (m_Target & 1) != 0)
            return (int)(uint32_t)(m_Target & ~(uintptr_t)1);
        return reinterpret_cast<const Object*>(m_Target)->GetInstanceID();
    }

    bool IsLoaded() const { return (m_Target & 1) == 0; }

    T* Load() const
    {
        const int instanceID = (int)((uint32_t)m_Target & ~1u);
        if (instanceID == 0)
        {
            m_Target = 0;
            return nullptr;
        }
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        // A stored reference to an object of another class is dropped once, here.
        if (object != nullptr && !IsObjectOfClass<T>(*object))
        {
            ReportReferenceOfAnotherClass(instanceID, *object, T::GetClassIDStatic());
            object = nullptr;
        }
        m_Target = reinterpret_cast<uintptr_t>(object);
        return static_cast<T*>(object);
    }

    operator T*() const
    {
        if ((m_Target & 1) != 0)
            Load();
        return static_cast<T*>(reinterpret_cast<Object*>(m_Target));
    }
    T* operator->() const { return static_cast<T*>(*this); }

    static const char* GetTypeString() { return PPtrTypeString<T>::kText.data(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int32_t instanceID = GetInstanceID();
        TransferPPtr(instanceID, transfer);
        if (transfer.IsReading())
            AssignInstanceID(instanceID);
    }

private:
    mutable uintptr_t m_Target = 0;
};
