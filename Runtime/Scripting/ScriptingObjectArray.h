// Script arrays of engine objects: a new array typed by the script class of a class ID, one
// element per reference of an engine container, each the wrapper of the referenced object.
#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
// A new array of that element class and length in the current domain; null without a class.
ScriptingArrayPtr NewScriptingObjectArray(ScriptingClassPtr elementClass, int length);
ScriptingClassPtr ScriptingClassForClassID(int classID);
void StoreWrapperOfInstanceID(ScriptingArrayPtr array, int index, int instanceID, int classID);
}

// Element i is the wrapper of the i-th reference's object, null where the reference is empty or
// its object gone. An object not of the array's class would break the array's element type, so
// it raises KorvaException instead of being stored.
template<class Container>
ScriptingArrayPtr CreateScriptingArrayFromKorvaObjects(const Container& references, int classID)
{
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(classID), (int)references.size());
    if (array == nullptr)
        return nullptr;
    int index = 0;
    for (typename Container::const_iterator i = references.begin(); i != references.end(); ++i, ++index)
        Scripting::StoreWrapperOfInstanceID(array, index, i->GetInstanceID(), classID);
    return array;
}
