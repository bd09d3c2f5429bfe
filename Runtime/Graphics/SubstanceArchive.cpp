// SubstanceArchive's registration, linked-data blocks and destruction; its class callbacks make
// and destroy the substance system.
#include "Runtime/Graphics/SubstanceArchive.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

// Holds the pointer through which the process reaches its one substance system:
// PostInitializeClass creates the system and CleanupClass deletes it. Each package owns raw memory
// blocks, one per prototype name, which SaveLinkedBinaryData allocates and the destructor frees. A
// block is not replaced while the package lives.
SubstanceSystem* SubstanceArchive::g_SubstanceSystem = nullptr;

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_PackageData(MemLabelId(kMemSubstanceId))
{
}

SubstanceArchive::~SubstanceArchive()
{
    // No material in processing may refer to the package once it is gone.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyPackageDestruction(this);
    for (auto& block : m_LinkedBinaryData)
        KORVA_FREE(kMemSubstance, block.second);
    m_LinkedBinaryData.clear();
    m_PushedPrototypeNames.clear();
}

bool SubstanceArchive::IsCloneDataAvailable(const std::string& prototypeName) const
{
    return m_LinkedBinaryData.find(prototypeName) != m_LinkedBinaryData.end();
}

// The package keeps ownership: the pointer is valid until the package is destroyed. Null means
// nothing was saved under the name.
const uint8_t* SubstanceArchive::GetLinkedBinaryData(const std::string& prototypeName) const
{
    auto found = m_LinkedBinaryData.find(prototypeName);
    return found != m_LinkedBinaryData.end() ? found->second : nullptr;
}

bool SubstanceArchive::SaveLinkedBinaryData(const std::string& prototypeName, const uint8_t* bytes, int size)
{
    if (IsCloneDataAvailable(prototypeName))
    {
        WarningStringObject("Trying to save linked substance data to a package that already has it", this);
        return false;
    }
    // A size of zero or less takes the same path as a failed allocation: a warning, false, and no
    // entry in the map.
    uint8_t* block = size > 0 ? static_cast<uint8_t*>(malloc_internal((size_t)size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)) : nullptr;
    if (block == nullptr)
    {
        WarningStringObject("Could not allocate memory for a Substance package linked data", this);
        return false;
    }
    memcpy(block, bytes, (size_t)size);
    // The name is known to be absent here, so the assignment cannot drop an older block unfreed.
    m_LinkedBinaryData[prototypeName] = block;
    return true;
}

void SubstanceArchive::InitializeClass()
{
}

void SubstanceArchive::PostInitializeClass()
{
    if (g_SubstanceSystem == nullptr)
        g_SubstanceSystem = KORVA_NEW(SubstanceSystem, kMemSubstance)();
}

void SubstanceArchive::CleanupClass()
{
    KORVA_DELETE(g_SubstanceSystem, kMemSubstance);
}

IMPLEMENT_CLASS(SubstanceArchive)
IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

IMPLEMENT_REGISTER_CLASS(SubstanceArchive, &SubstanceArchive::InitializeClass, &SubstanceArchive::PostInitializeClass, &SubstanceArchive::CleanupClass)
