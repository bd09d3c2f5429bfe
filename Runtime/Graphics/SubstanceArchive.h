// SubstanceArchive: the engine class with class ID 184, derived from NamedObject: one package of
// the procedural texture kit, the linked data the linker saved per prototype name, and, through
// its class callbacks, the lifetime of the process's substance system.
#pragma once

#include <map>
#include <set>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"

class SubstanceSystem;

class SubstanceArchive : public NamedObject
{
    REGISTER_DERIVED_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    int GetBufferSize() const { return (int)m_PackageData.size(); }
    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    // The package bytes, for whoever fills a package made from code.
    dynamic_array<uint8_t>& GetPackageData() { return m_PackageData; }

    bool IsCloneDataAvailable(const std::string& prototypeName) const;
    const uint8_t* GetLinkedBinaryData(const std::string& prototypeName) const;
    // Keeps a copy under the name; the first block saved under a name stays.
    bool SaveLinkedBinaryData(const std::string& prototypeName, const uint8_t* bytes, int size);

    // Bookkeeping of one packing run.
    bool m_IsPushed = false;
    std::set<std::string> m_PushedPrototypeNames;

    static SubstanceSystem* g_SubstanceSystem;

private:
    dynamic_array<uint8_t> m_PackageData;
    std::map<std::string, uint8_t*> m_LinkedBinaryData;
};

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    transfer.Align();
    transfer.Align();
}
