// The stages of the crowd's per-frame update that run after prepareUpdate. Each stage works on
// the crowd's active agents as prepareUpdate listed them.
#pragma once

class dtCrowd;

// Agents close to the start of an off-mesh connection at their last corner enter it when no
// other agent occupies it, and wait at it otherwise; a waiting agent no longer at a link walks on.
void UpdateEnterOffMeshSingleThreaded(dtCrowd& crowd);
