// What the player's start-up, frame and shutdown ask of background loading and level loading:
// the first level, the per-frame integration, waiting for queued loads, and stopping and
// releasing the loader.
#pragma once

// Queues level 0 ("mainData" with "sharedassets0.assets"), waits for it and resets time.
void PlayerLoadFirstLevel();
void PlayerUpdatePreloading();
void PlayerWaitForAllAsyncOperationsToComplete();
void PlayerStopPreloadManager();
void PlayerReleasePreloadManager();
// Destroys every object at engine clean-up.
void PlayerCleanupAllObjects();
