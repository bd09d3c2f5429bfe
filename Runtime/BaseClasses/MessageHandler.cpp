// Building the dispatch table from the registrations and the per-class handler calls.
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---- forwarder -------------------------------------------------------------------------------

MessageForwarder::MessageForwarder()
    : m_Callbacks(MemLabelId(kMemPermanentId))
    , m_ParameterTypes(MemLabelId(kMemPermanentId))
    , m_AllMessagesCallback(nullptr)
    , m_CanHandleCallback(nullptr)
{
}

// At most one handler runs: the message's own one hides the all-messages handler. With neither
// registered the message is dropped silently. The parameter type is not checked here; that is
// settled when the bit table is built.
void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data) const
{
    MessageHandlerFunction* handler = GetCallback(messageID);
    if (handler != nullptr)
        handler(receiver, messageID, data);
    else if (m_AllMessagesCallback != nullptr)
        m_AllMessagesCallback(receiver, messageID, data);
}

// Ignores the all-messages handler, which counts only for some messages;
// MessageHandler::RegisteredToHandle adds that case.
bool MessageForwarder::HasMessageCallback(int messageID) const
{
    return GetCallback(messageID) != nullptr;
}

bool MessageForwarder::WillHandleMessage(void* receiver, int messageID, MessageData& data) const
{
    if (GetCallback(messageID) != nullptr)
        return true;
    // Without a handler of its own the class is asked about this receiver, and a class that has no
    // such test answers false.
    return m_CanHandleCallback != nullptr && m_CanHandleCallback(receiver, messageID, data);
}

int MessageForwarder::GetExpectedParameter(int messageID) const
{
    // A result of 0 also stands for a handler registered without a type, so the callers take 0 as
    // nothing to compare.
    return (messageID >= 0 && (size_t)messageID < m_ParameterTypes.size()) ? m_ParameterTypes[(size_t)messageID] : 0;
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageHandlerFunction* handler, int expectedParameterType)
{
    if (messageID < 0)
        return;
    // Both arrays grow together, so one index is valid in both. Registering message 5 in an empty
    // forwarder gives six entries, of which 0 to 4 stay null with type 0.
    if ((size_t)messageID >= m_Callbacks.size())
    {
        m_Callbacks.resize_initialized((size_t)messageID + 1, nullptr);
        m_ParameterTypes.resize_initialized((size_t)messageID + 1, 0);
    }
    // A later registration for the same message replaces the earlier one.
    m_Callbacks[(size_t)messageID] = handler;
    m_ParameterTypes[(size_t)messageID] = expectedParameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageHandlerFunction* handler, CanHandleMessageFunction* canHandle)
{
    m_AllMessagesCallback = handler;
    m_CanHandleCallback = canHandle;
}

// What is already present wins, so with several ancestors the nearest must be added first for its
// handlers to override those further up.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    if (m_Callbacks.size() < base.m_Callbacks.size())
    {
        m_Callbacks.resize_initialized(base.m_Callbacks.size(), nullptr);
        m_ParameterTypes.resize_initialized(base.m_Callbacks.size(), 0);
    }
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
    {
        // Handler and type are taken as a pair. A class with its own handler of type 0 keeps that
        // 0, even when the ancestor's handler names a type.
        if (m_Callbacks[i] == nullptr && base.m_Callbacks[i] != nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    }
    if (m_AllMessagesCallback == nullptr)
        m_AllMessagesCallback = base.m_AllMessagesCallback;
}

// ---- handler ---------------------------------------------------------------------------------

MessageHandler::MessageHandler()
    : m_SupportedBits(MemLabelId(kMemNewDeleteId))
    , m_ClassCount(0)
    , m_MessageCount(0)
    , m_MessageIDToIdentifier(MemLabelId(kMemNewDeleteId))
{
}

// A message's ID is its position in the sorted list, counted from 0 without gaps. Forwarders are
// indexed by these IDs, so this has to run before handlers are registered and before Initialize.
void MessageHandler::InitializeMessageIdentifiers()
{
    MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    const MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);

    m_MessageIDToIdentifier.clear();
    m_MessageNameToID.clear();
    m_MessageIDToIdentifier.reserve(sorted.size());
    int32_t messageID = 0;
    for (MessageIdentifier::SortedMessages::const_iterator it = sorted.begin(); it != sorted.end(); ++it, ++messageID)
    {
        m_MessageNameToID[it->first] = messageID;
        m_MessageIDToIdentifier.push_back(it->second);
        // This sets the ID in the table's copy; the registered identifiers themselves get theirs
        // in the loop below.
        m_MessageIDToIdentifier.back().messageID = messageID;
    }
    for (size_t i = 0; i < registered.size(); ++i)
    {
        // Notification-only messages are not in the map and keep -1.
        if ((registered[i]->options & MessageIdentifier::kNotificationOnly) != 0)
            continue;
        // Looking the ID up by name gives identifiers registered under the same name the same ID.
        registered[i]->messageID = MessageNameToID(registered[i]->messageName);
    }
    m_MessageCount = (int32_t)m_MessageIDToIdentifier.size();
}

// The index of a forwarder is its class ID, so the vector's size bounds the class IDs in the
// table. Calling this again rebuilds every bit from the registrations and so undoes earlier
// SetMessageEnabled calls.
void MessageHandler::Initialize(const MessageForwarders& receivers)
{
    m_Forwarders = receivers;
    m_MessageCount = (int32_t)m_MessageIDToIdentifier.size();
    m_ClassCount = (int32_t)m_Forwarders.size();
    const size_t bitCount = (size_t)m_MessageCount * (size_t)m_ClassCount;
    m_SupportedBits.clear();
    // Rounds up to whole 32-bit words: 70 bits need (70 + 31) / 32 = 3. All bits start at 0, so
    // the loop only has to set some.
    m_SupportedBits.resize_initialized((bitCount + 31) / 32, 0u);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[(size_t)classID];
        for (int32_t messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_MessageIDToIdentifier[(size_t)messageID];
            const int expected = forwarder.GetExpectedParameter(messageID);
            // Only reports the mismatch; RegisteredToHandle repeats the comparison and thereby
            // keeps the bit clear.
            if (expected != 0 && expected != message.parameterType)
                ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                    message.messageName, classID, expected, message.parameterType));
            if (RegisteredToHandle(messageID, classID))
            {
                // Each message has a row with one bit per class. With 10 classes, message 3 and
                // class 7 give bit 37, which is bit 5 of word 1. HasMessageCallback and
                // GetRowStart rely on the same layout.
                const size_t bit = (size_t)messageID * (size_t)m_ClassCount + (size_t)classID;
                m_SupportedBits[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

// Indexes both tables unchecked, so callers must have limited the two IDs to the table first.
bool MessageHandler::RegisteredToHandle(int messageID, int classID) const
{
    const MessageForwarder& forwarder = m_Forwarders[(size_t)classID];
    const MessageIdentifier& message = m_MessageIDToIdentifier[(size_t)messageID];
    const int expected = forwarder.GetExpectedParameter(messageID);
    // Comes before the test for handlers, so a mismatch refuses the message even if the class also
    // has an all-messages handler.
    if (expected != 0 && expected != message.parameterType)
        return false;
    return forwarder.HasMessageCallback(messageID)
        || (forwarder.GetAllMessagesCallback() != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0);
}

void MessageHandler::SetMessageEnabled(int messageID, int classID, bool enabled)
{
    // The casts turn negative IDs into large values, so one comparison rejects both ends: -1
    // becomes 4294967295.
    if ((unsigned)classID >= (unsigned)m_ClassCount || (unsigned)messageID >= (unsigned)m_MessageCount)
        return;
    const size_t bit = (size_t)messageID * (size_t)m_ClassCount + (size_t)classID;
    // Enabling a message the class did not register takes the else branch and leaves the bit
    // clear. HandleMessage does not read the bits, so senders have to test them first.
    if (enabled && RegisteredToHandle(messageID, classID))
        m_SupportedBits[bit >> 5] |= 1u << (bit & 31);
    else
        m_SupportedBits[bit >> 5] &= ~(1u << (bit & 31));
}

// Answers for one receiver from the registrations, not from the bit table, so SetMessageEnabled
// does not change the result.
bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    if ((unsigned)classID >= (unsigned)m_ClassCount || (unsigned)messageID >= (unsigned)m_MessageCount)
        return false;
    const MessageForwarder& forwarder = m_Forwarders[(size_t)classID];
    if (forwarder.HasMessageCallback(messageID))
        return true;
    if (forwarder.GetAllMessagesCallback() == nullptr || (m_MessageIDToIdentifier[(size_t)messageID].options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    // A class that inherited the all-messages handler without a test of its own answers false.
    if (forwarder.GetCanHandleCallback() == nullptr)
        return false;
    // Nothing is being sent, so the test gets a message without a payload and must decide from the
    // receiver and the ID.
    MessageData empty;
    return forwarder.GetCanHandleCallback()(receiver, messageID, empty);
}

int MessageHandler::MessageNameToID(const char* name) const
{
    if (name == nullptr)
        return -1;
    std::map<KorvaStr, int32_t, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, int32_t>, kMemNewDeleteId> >::const_iterator found = m_MessageNameToID.find(KorvaStr(name));
    return found != m_MessageNameToID.end() ? found->second : -1;
}

// ---- one-object dispatch ---------------------------------------------------------------------

namespace Korva
{
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    const int classID = target.GetClassID();
    // Also guards the call below, which indexes the forwarders unchecked. A message whose ID is
    // still -1 ends here too.
    if (!handler.HasMessageCallback(message.messageID, classID))
        return;
    // Handlers charge what they allocate to no object.
    const bool pushed = push_allocation_root(nullptr, false);
    handler.HandleMessage(&target, classID, message.messageID, data);
    // Pops only what was pushed, so the caller's allocation root is current again afterwards.
    if (pushed)
        pop_allocation_root();
}

bool CheckMessageDataType(int messageID, const MessageData& data)
{
    // The ID must be an assigned one, since the lookup indexes the message table without a range
    // check.
    return data.type == GameObject::GetMessageHandler().MessageIDToParameter(messageID);
}
}
