// Tree: the engine class with class ID 193, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class MonoBehaviour;

class Tree : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Tree, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Tree(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Tree data belongs to the editor: at run time there is none to keep.
    void SetTreeData(PPtr<MonoBehaviour>) {}
    PPtr<MonoBehaviour> GetTreeData() const { return PPtr<MonoBehaviour>(); }
};

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
