// Message identifiers: the named engine messages sent to components, their options and
// parameter types, the payload every handler receives, and the registry from which the message
// IDs are assigned at start-up (names in byte order, one dense ID per message).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

// Parameter type codes, above every class ID.
enum MessageParameterType
{
    kMessageParamNone = 0,
    kMessageParamInt = 100000,
    kMessageParamBool = 100001,
    kMessageParamFloat = 100002,
    kMessageParamScriptObject = 100003,
    kMessageParamCollision = 100004,
    kMessageParamVector3 = 100005,
    kMessageParamRootMotion = 100006,
    kMessageParamCollision2D = 100007
};

// The payload of every message: a type (0, a class ID or a parameter type code), one
// pointer-sized data word and a script object.
struct MessageData
{
    int32_t type = 0;
    intptr_t data = 0;
    void* scriptObject = nullptr;

    MessageData() = default;
    MessageData(int32_t dataType, intptr_t value) : type(dataType), data(value) {}

    static MessageData Int(int value) { return MessageData(kMessageParamInt, (intptr_t)value); }
    static MessageData Bool(bool value) { return MessageData(kMessageParamBool, value ? 1 : 0); }
    // The float's 32 bits in the low half of the word, the upper half 0.
    static MessageData Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return MessageData(kMessageParamFloat, (intptr_t)(uintptr_t)bits);
    }
    static MessageData Pointer(int32_t dataType, const void* pointer) { return MessageData(dataType, (intptr_t)pointer); }

    float GetFloat() const
    {
        const uint32_t bits = (uint32_t)(uintptr_t)data;
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
    template<class T>
    T* GetPointer() const { return reinterpret_cast<T*>(data); }
};

class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        // Script components receive it; only these messages get a script method slot.
        kSendToScripts = 1,
        // Left out when IDs are assigned: it cannot be registered or dispatched.
        kNotificationOnly = 2,
        // A disabled script component does not receive it.
        kDontSendToDisabled = 4
    };

    typedef dynamic_array<MessageIdentifier*> RegisteredMessages;
    // Ordered by the byte values of the names.
    typedef std::map<KorvaStr, MessageIdentifier, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, MessageIdentifier>, kMemSTLId> > SortedMessages;

    // Identifiers are static objects; each enters the registry as it is constructed.
    MessageIdentifier(const char* name, int messageOptions, int messageParameterType = kMessageParamNone, const char* scriptClass = nullptr);

    static RegisteredMessages& GetRegisteredMessages();
    // Copies of the identifiers whose kNotificationOnly bit equals the flag; of two with the same
    // name the first is kept and differing definitions are logged.
    static SortedMessages GetSortedMessages(bool notificationMessages);
    static void Cleanup();

    const char* messageName;
    const char* scriptParameterClass;
    int32_t messageID;
    int32_t parameterType;
    int32_t options;
};
