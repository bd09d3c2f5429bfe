// The stages of the crowd's per-frame update that run after prepareUpdate. Each stage works on
// the crowd's active agents as prepareUpdate listed them. The stages that only write their own
// agents run as jobs over contiguous ranges of the active list; entering links, collision and
// link movement touch several agents at once and run on the calling thread.
#pragma once

class dtCrowd;
class JobScheduler;

// 1 with no workers or fewer than 50 agents, else min(4 x (workers + 1), 16, agents / 50).
int CalculateNumberOfJobs(int workerCount, int agentCount);
// The agents of job i of jobCount: the next floor(remaining / remaining jobs) of the list.
void CalculateJobRange(int agentCount, int jobCount, int job, int* first, int* count);

// Advances every active agent by one frame; null scheduler: every stage on this thread.
// Returns the number of jobs each parallel stage was split into.
int CrowdUpdateMultiThreaded(dtCrowd& crowd, float dt, JobScheduler* scheduler);

// Agents close to the start of an off-mesh connection at their last corner enter it when no
// other agent occupies it, and wait at it otherwise; a waiting agent no longer at a link walks on.
void UpdateEnterOffMeshSingleThreaded(dtCrowd& crowd);

// The single-range and main-thread stages on their own, for tests: steering of every active
// agent, collision resolution and off-mesh link movement.
void UpdateSteeringSingleThreaded(dtCrowd& crowd, float dt);
void UpdateCollisionSingleThreaded(dtCrowd& crowd);
void UpdateMoveOffMeshSingleThreaded(dtCrowd& crowd, float dt);
