// A table walk for the areas whose components build an object of their back end when woken: each
// class of the table is added as a script's AddComponent adds it, on a new game object (after a
// body where the row asks), and must end with its back-end object.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility.h"

struct ScriptAddedComponentRow
{
    int classID;
    // What built() checks for; the area's own enumeration.
    int kind;
    // Added to a game object that already has a body (by the same path).
    bool onBody;
};

// add(name, classID, firstClassID) adds as the fixture's AddAsScriptToNewGameObject does;
// built(component, kind) checks the back-end object. Each row's game object is destroyed after
// its check, with the components the add brought along.
template<size_t count, class Add, class Built>
void ExpectEveryScriptAddedComponentBuilt(const ScriptAddedComponentRow (&rows)[count], int bodyClassID, Add add, Built built)
{
    for (const ScriptAddedComponentRow& row : rows)
    {
        const std::string name = std::string(Object::ClassIDToString(row.classID)) + (row.onBody ? " on a body" : "");
        SCOPED_TRACE(name);
        Korva::Component* component = add(name, row.classID, row.onBody ? bodyClassID : 0);
        ASSERT_NE(component, nullptr);
        built(*component, row.kind);
        DestroyObjectHighLevel(component->GetGameObjectPtr());
    }
}
