// Tree: the engine class with class ID 193, derived from Component. A game object that is a tree
// carries it; each time a camera is about to draw its mesh renderer it hands the renderer the
// wind on the renderer's bounds as "_Wind".
#pragma once

#include "Runtime/BaseClasses/Component.h"

class MonoBehaviour;

class Tree : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Tree, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Tree(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Culling sends "OnWillRenderObject" to the visible renderers of game objects that ask for it.
    int CalculateSupportedMessages() override;
    void OnWillRenderObject();

    // The script property's; tree data is an editing concept and stays empty in the player.
    void SetTreeData(PPtr<MonoBehaviour>) {}
    PPtr<MonoBehaviour> GetTreeData() const { return PPtr<MonoBehaviour>(); }
};

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
