// Filling the manager context from stored data: the settings and global managers that the player
// reads from "mainData" at start, the managers of each loaded scene, and the clean-up of level
// and duplicate managers. The file reading itself is the persistent manager's.
#pragma once

#include <string>
#include <utility>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/KorvaString.h"

class AwakeFromLoadQueue;

// (class ID, instance ID) of one stored global manager.
typedef std::pair<int, int> ManagerClassAndInstanceID;
typedef dynamic_array<ManagerClassAndInstanceID, alignof(ManagerClassAndInstanceID)> ManagerList;

// The global managers stored in the file, sorted by class ID; nothing is loaded yet.
void ExtractGlobalManagers(const KorvaStr& path, ManagerList& managers);
// Empty on success, else the error.
std::string PlayerLoadSettingsAndInput(const KorvaStr& path);
std::string PlayerLoadGlobalManagers(const KorvaStr& path);
// The problems found, empty when none; only global slots are reported.
std::string ResetManagerContextFromLoaded();
void LoadManagers(AwakeFromLoadQueue& queue);
void CollectLevelGameManagers(dynamic_array<int, alignof(int)>& instanceIDs);
void DestroyLevelManagers();
void RemoveDuplicateGameManagers();
