// The search of a blob constant read from a file (an avatar's, a controller's, a clip's muscle
// constant) for the first float that is not finite, walked through the constant's own transfer
// so that the field is named by the path its stored type tree gives it ("m_X[3].q.w").
#pragma once

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class NonFiniteBlobFloatSearch : public TransferBase
{
public:
    // Fields of these names, with all they hold, are not looked at: the run time never reads them.
    explicit NonFiniteBlobFloatSearch(std::initializer_list<const char*> unread) : m_Unread(unread) {}

    bool Found() const { return m_Found; }
    const std::string& GetField() const { return m_Field; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if (m_Found || IsUnread(name))
            return;
        const size_t length = Enter(name);
        Visit(data);
        m_Path.resize(length);
    }

    template<class T>
    void Transfer(OffsetPtr<T>& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if (m_Found || data.IsNull() || IsUnread(name))
            return;
        const size_t length = Enter(name);
        Visit(data);
        m_Path.resize(length);
    }

    template<class T>
    void Transfer(OffsetPtrArrayTransfer<T>& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if (!data.m_Data.IsNull())
            TransferElements(data.m_Data.Get(), data.m_Size, name);
    }

    template<class T, size_t N>
    void Transfer(StaticArrayTransfer<T, N>& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        TransferElements(data.m_Data, data.m_Size, name);
    }

    void Align() {}

private:
    // What a field holds, once its name is on the path.
    template<class T>
    void Visit(T& data)
    {
        if constexpr (std::is_same<T, float>::value)
        {
            if (!std::isfinite(data))
                Find();
        }
        else if constexpr (!SerializeTraits<T>::IsBasicType())
            SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void Visit(OffsetPtr<T>& data)
    {
        if (!data.IsNull())
            Transfer(*data, "data");
    }

    // Each element is named by its array's field and its index, as the stored record names it.
    // An array of words or other numbers that are not floats holds nothing to look at.
    template<class T>
    void TransferElements(T* elements, size_t count, const char* name)
    {
        if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, float>::value)
            return;
        else
        {
            if (m_Found || IsUnread(name))
                return;
            const size_t length = Enter(name);
            for (size_t i = 0; i < count && !m_Found; ++i)
            {
                const size_t elementLength = m_Path.size();
                char index[24];
                m_Path += '[';
                m_Path.append(index, std::to_chars(index, index + sizeof(index), i).ptr);
                m_Path += ']';
                Visit(elements[i]);
                m_Path.resize(elementLength);
            }
            m_Path.resize(length);
        }
    }

    size_t Enter(const char* name)
    {
        const size_t length = m_Path.size();
        if (!m_Path.empty())
            m_Path += '.';
        m_Path += name;
        return length;
    }

    bool IsUnread(const char* name) const
    {
        for (const char* unread : m_Unread)
            if (std::string_view(unread) == name)
                return true;
        return false;
    }

    void Find()
    {
        m_Found = true;
        m_Field = m_Path;
    }

    std::initializer_list<const char*> m_Unread;
    std::string m_Path;
    std::string m_Field;
    bool m_Found = false;
};

// The path, below the constant, of its first float that is not finite; empty when there is none.
template<class T>
std::string FindNonFiniteBlobFloat(T& constant, std::initializer_list<const char*> unread = {})
{
    NonFiniteBlobFloatSearch search(unread);
    SerializeTraits<T>::Transfer(constant, search);
    return search.Found() ? search.GetField() : std::string();
}

// Logs the first float of an object's constant that is not finite, named by the constant's field
// and its path below it, with what follows from it; true when it logged, the caller then drops
// the constant.
template<class T>
bool LogNonFiniteBlobFloat(const Object& object, T& constant, const char* field, const char* consequence, std::initializer_list<const char*> unread = {})
{
    const std::string nonFinite = FindNonFiniteBlobFloat(constant, unread);
    if (nonFinite.empty())
        return false;
    LogStoredFieldError(object, (std::string(field) + "." + nonFinite).c_str(), "is not finite", consequence);
    return true;
}
