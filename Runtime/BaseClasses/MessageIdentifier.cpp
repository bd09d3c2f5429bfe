// The registry of message identifiers and the sorted view from which IDs are assigned.
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
MessageIdentifier::RegisteredMessages* gRegisteredMessageIdentifiers = nullptr;

bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}
}

MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, int messageParameterType, const char* scriptClass)
    : messageName(name)
    , scriptParameterClass(scriptClass)
    , messageID(-1)
    , parameterType(messageParameterType)
    , options(messageOptions)
{
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    if (gRegisteredMessageIdentifiers == nullptr)
        gRegisteredMessageIdentifiers = KORVA_NEW(RegisteredMessages, MemLabelId(kMemPermanentId))(MemLabelId(kMemPermanentId));
    return *gRegisteredMessageIdentifiers;
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notificationMessages)
{
    SortedMessages sorted;
    const RegisteredMessages& registered = GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); ++i)
    {
        const MessageIdentifier& identifier = *registered[i];
        if (((identifier.options & kNotificationOnly) != 0) != notificationMessages)
            continue;
        std::pair<SortedMessages::iterator, bool> inserted = sorted.insert(std::make_pair(KorvaStr(identifier.messageName), identifier));
        if (inserted.second)
            continue;
        const MessageIdentifier& first = inserted.first->second;
        const std::string conflict = std::string("There are conflicting definitions of the message: ") + identifier.messageName
            + ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterType != identifier.parameterType)
            ErrorString(conflict);
        if (!SameText(first.scriptParameterClass, identifier.scriptParameterClass))
            ErrorString(conflict);
        if (first.options != identifier.options)
            ErrorString(std::string("There are conflicting options of the message: ") + identifier.messageName);
    }
    return sorted;
}

void MessageIdentifier::Cleanup()
{
    KORVA_DELETE(gRegisteredMessageIdentifiers, MemLabelId(kMemPermanentId));
}
