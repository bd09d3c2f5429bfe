// Unloading unused assets: a mark-and-sweep over the object registry that destroys every loaded
// object that no root (scene objects, managers, bundles, don't-save objects, script statics)
// keeps alive, and the same walk without deleting as the memory profiler's reference report.
#pragma once

#include <string>
#include <vector>

class Object;

void GarbageCollectSharedAssets(bool includeScriptHeap);

// Every live object; then per object and per root group the number of objects it references
// (counts) and those objects, one run after the other (references). Root group names follow.
void CalculateAllObjectReferences(std::vector<Object*>& allObjects, std::vector<std::string>& rootGroupNames, std::vector<int>& referenceCounts, std::vector<Object*>& references);

// Positive candidate IDs up to this one are mapped with a direct table, larger ones hashed.
const int kGarbageCollectorDirectTableLimit = 63999;
