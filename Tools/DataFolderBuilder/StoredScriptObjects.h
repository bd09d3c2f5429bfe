// Script objects as data files store them, written without the script runtime: a script
// component's engine fields followed by its script's reference fields, and the global script
// manager's list of scripts and assemblies.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Containers/KorvaString.h"

// One reference field of a script, as the script declares it: its name, the short name of the
// class it holds (stored in the field's type as "PPtr<$Class>") and the object it references.
struct StoredScriptReference
{
    std::string field;
    std::string className;
    PPtr<Object> target;
};

// The script component: its engine fields, then the script's reference fields in declaration
// order (a script's other fields are not written, and read as their defaults).
struct StoredScriptComponent
{
    PPtr<Korva::GameObject> m_GameObject;
    uint8_t m_Enabled = 1;
    PPtr<MonoScript> m_Script;
    KorvaStr m_Name;
    std::vector<StoredScriptReference> m_References;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
        transfer.Align();
        transfer.TransferWithTypeString(m_Script, "m_Script", "PPtr<MonoScript>");
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        transfer.Align();
        for (StoredScriptReference& reference : m_References)
        {
            const std::string typeName = "PPtr<$" + reference.className + ">";
            transfer.TransferWithTypeString(reference.target, reference.field.c_str(), typeName.c_str());
        }
    }
};

// The global script manager as it is stored: the build's script assets and the assemblies.
struct StoredMonoManager
{
    std::set<PPtr<MonoScript> > m_Scripts;
    std::vector<KorvaStr> m_AssemblyNames;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    }
};
