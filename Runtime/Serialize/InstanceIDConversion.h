// Conversion between instance IDs and the (file ID, path ID) pairs that references are stored
// as in data files. The persistent manager performs it relative to the file being read or
// written, and installs itself here as the converter while it exists.
#pragma once

#include <cstdint>

struct LocalSerializedObjectIdentifier
{
    // 0 is the referring file itself, n >= 1 entry n of its external references.
    int32_t localSerializedFileIndex = 0;
    // The path ID of the object inside that file.
    int32_t localIdentifierInFile = 0;
};

class InstanceIDConverter
{
public:
    virtual ~InstanceIDConverter() = default;
    virtual void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID) = 0;
    virtual void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) = 0;
};

// Installed by the persistent manager at creation, cleared (null) at its clean-up.
void SetInstanceIDConverter(InstanceIDConverter* converter);
InstanceIDConverter* GetInstanceIDConverter();

// Without a converter a reference reads as instance ID 0 and writes as (0, 0), with an error.
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int32_t& instanceID);
void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier);
