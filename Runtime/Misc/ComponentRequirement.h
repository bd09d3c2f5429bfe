// The component rules of the engine classes: which classes a component needs on its game object,
// which it may not share one with, and which may appear more than once. Built by class name on
// the first query, after all classes are registered; a rule covers the named class and every
// class derived from it.
#pragma once

#include <map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

// Class IDs in ascending order, each once.
typedef dynamic_array<int> ComponentClassSet;

namespace ComponentRequirements
{
void StaticInitialize();
void StaticDestroy();
}

void InitComponentRequirements();
const ComponentClassSet& FindRequiredComponentsForComponent(int classID);
const ComponentClassSet& FindConflictingComponents(int classID);
bool DoesComponentAllowMultipleInclusion(int classID);
// Adds the class and everything it requires, directly or not, to the set.
void FindAllRequiredComponentsRecursive(int classID, ComponentClassSet& classes);
// The first class from classID up its super classes that allows replacement, or -1.
int GetAllowComponentReplacementClass(int classID);
