// Message dispatch tables: the handlers each class registers (MessageForwarder) and the bit table
// of message ID by class ID built from them at start-up, with handlers inherited from base
// classes, so that whether a class handles a message is one bit test.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

class Object;

typedef void MessageHandlerFunction(void* receiver, int messageID, MessageData& data);
typedef bool CanHandleMessageFunction(void* receiver, int messageID, MessageData& data);

// The registrations of one class.
class MessageForwarder
{
public:
    MessageForwarder();

    // Runs the message's own handler, else the all-messages handler.
    void HandleMessage(void* receiver, int messageID, MessageData& data) const;
    bool HasMessageCallback(int messageID) const;
    bool WillHandleMessage(void* receiver, int messageID, MessageData& data) const;
    // The parameter type the class expects; 0 beyond the registrations.
    int GetExpectedParameter(int messageID) const;

    void RegisterMessageCallback(int messageID, MessageHandlerFunction* handler, int expectedParameterType);
    void RegisterAllMessagesCallback(MessageHandlerFunction* handler, CanHandleMessageFunction* canHandle);
    // Takes what this class lacks from an ancestor: handlers (with their types) and the
    // all-messages handler, but not the ancestor's can-handle test.
    void AddBaseMessages(const MessageForwarder& base);

    MessageHandlerFunction* GetAllMessagesCallback() const { return m_AllMessagesCallback; }
    CanHandleMessageFunction* GetCanHandleCallback() const { return m_CanHandleCallback; }
    MessageHandlerFunction* GetCallback(int messageID) const
    {
        return (messageID >= 0 && (size_t)messageID < m_Callbacks.size()) ? m_Callbacks[(size_t)messageID] : nullptr;
    }

private:
    dynamic_array<MessageHandlerFunction*> m_Callbacks;
    dynamic_array<int32_t> m_ParameterTypes;
    MessageHandlerFunction* m_AllMessagesCallback;
    CanHandleMessageFunction* m_CanHandleCallback;
};

typedef std::vector<MessageForwarder, stl_allocator<MessageForwarder, kMemPermanentId> > MessageForwarders;

class MessageHandler
{
public:
    MessageHandler();

    // Assigns the message IDs of the registry and fills the ID table and the name map.
    void InitializeMessageIdentifiers();
    // Copies the forwarders and builds the bit table; type mismatches are logged and dropped.
    void Initialize(const MessageForwarders& receivers);

    // Whether the class handles the message; class IDs outside the table (stored data holds any
    // value) handle nothing.
    bool HasMessageCallback(int messageID, int classID) const
    {
        if ((unsigned)classID >= (unsigned)m_ClassCount || (unsigned)messageID >= (unsigned)m_MessageCount)
            return false;
        const size_t bit = (size_t)messageID * (size_t)m_ClassCount + (size_t)classID;
        return ((m_SupportedBits[bit >> 5] >> (bit & 31)) & 1) != 0;
    }
    // The row of a valid message ID in the bit table, for walks over many receivers: bit
    // (row start + class ID) for class IDs below the class count.
    const uint32_t* GetSupportedBits() const { return m_SupportedBits.data(); }
    size_t GetRowStart(int messageID) const { return (size_t)messageID * (size_t)m_ClassCount; }

    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[(size_t)classID].HandleMessage(receiver, messageID, data);
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;
    // Switches the delivery of one message to one class off, or back to what the class
    // registered; for handlers that must not run while their subsystem writes (the physics step
    // setting Transforms). IDs outside the table change nothing.
    void SetMessageEnabled(int messageID, int classID, bool enabled);

    const char* MessageIDToName(int messageID) const { return m_MessageIDToIdentifier[(size_t)messageID].messageName; }
    int MessageIDToParameter(int messageID) const { return m_MessageIDToIdentifier[(size_t)messageID].parameterType; }
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const { return m_MessageIDToIdentifier[(size_t)messageID]; }
    int MessageNameToID(const char* name) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    // What the registrations say: a handler of the message's own parameter type, or the
    // all-messages handler for a message sent to scripts.
    bool RegisteredToHandle(int messageID, int classID) const;

    dynamic_array<uint32_t> m_SupportedBits;
    MessageForwarders m_Forwarders;
    int32_t m_ClassCount;
    int32_t m_MessageCount;
    dynamic_array<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<KorvaStr, int32_t, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, int32_t>, kMemNewDeleteId> > m_MessageNameToID;
};

namespace Korva
{
// Delivers the message to one object when its class handles it.
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data);
// Whether the data's type is the message's parameter type.
bool CheckMessageDataType(int messageID, const MessageData& data);
}
