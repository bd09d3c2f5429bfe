// Forwarding of stored-reference conversions to the installed converter (the persistent manager).
#include "Runtime/Serialize/InstanceIDConversion.h"

#include "Runtime/Utilities/LogAssert.h"

// Passes conversions between stored references and instance IDs on to one converter held in this
// process-wide pointer. The pointer is borrowed: setting another or null deletes nothing. Both
// conversions check it on each call and fall back to the null reference with an error.
static InstanceIDConverter* gInstanceIDConverter = nullptr;

void SetInstanceIDConverter(InstanceIDConverter* converter)
{
    gInstanceIDConverter = converter;
}

InstanceIDConverter* GetInstanceIDConverter()
{
    return gInstanceIDConverter;
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID)
{
    if (gInstanceIDConverter == nullptr)
    {
        ErrorString("A file reference was read while no persistent manager exists; it reads as a null reference.");
        // The output is set on this path too, so the caller's variable cannot keep an earlier ID.
        instanceID = 0;
        return;
    }
    gInstanceIDConverter->LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
}

void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier)
{
    if (gInstanceIDConverter == nullptr)
    {
        ErrorString("A file reference was written while no persistent manager exists; it is written as a null reference.");
        // A default identifier is (0, 0), which replaces whatever the caller's variable held.
        identifier = LocalSerializedObjectIdentifier();
        return;
    }
    gInstanceIDConverter->InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
}
