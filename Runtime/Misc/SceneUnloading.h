// Tearing scenes down: the game objects of the current scene and its level managers, every
// object loaded from one file, and every object at engine shutdown.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/KorvaString.h"

void UnloadGameScene();
// The game objects that are neither loaded from a file nor flagged don't-save.
void CollectSceneGameObjects(dynamic_array<int>& instanceIDs);
void DestroyAllAtPath(const KorvaStr& path);
void CleanupAllObjects();
