// The statistics record that every kept profiler frame carries, and its fixed sequence of
// 32-bit words inside the frame record. The subsystems that own the numbers fill their parts.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Containers/dynamic_array.h"

struct IntArrayReader;

struct MemoryStats
{
    int64_t bytesUsedTotal = 0;
    int64_t bytesUsedKorva = 0;
    int64_t bytesUsedMono = 0;
    int64_t bytesUsedGFX = 0;
    int64_t bytesUsedFMOD = 0;
    int64_t bytesUsedProfiler = 0;
    int64_t bytesReservedTotal = 0;
    int64_t bytesReservedKorva = 0;
    int64_t bytesReservedMono = 0;
    int64_t bytesReservedGFX = 0;
    int64_t bytesReservedFMOD = 0;
    int64_t bytesReservedProfiler = 0;
    int64_t bytesVirtual = 0;
    int64_t bytesCommitedLimit = 0;
    int64_t bytesCommitedTotal = 0;

    int textureCount = 0;
    int textureBytes = 0;
    int meshCount = 0;
    int meshBytes = 0;
    int materialCount = 0;
    int materialBytes = 0;
    int animationClipCount = 0;
    int animationClipBytes = 0;
    int audioCount = 0;
    int audioBytes = 0;
    int assetCount = 0;
    int sceneObjectCount = 0;
    int gameObjectCount = 0;
    int totalObjectsCount = 0;

    // Object counts indexed by class ID.
    dynamic_array<int> classCount{MemLabelId(kMemProfilerId)};

    void Serialize(dynamic_array<int>& out) const;
    bool Deserialize(IntArrayReader& cursor);
};

struct DrawStats
{
    int calls, triangles, vertices;
    int batchedCalls, batchedTriangles, batchedVertices;
    int shadowCasters;
    int usedTextureCount, usedTextureBytes;
    int renderTextureCount, renderTextureBytes, renderTextureStateChanges;
    int screenWidth, screenHeight, screenFSAA, screenBytes;
    int vboTotal, vboTotalBytes, vboUploads, vboUploadBytes, ibUploads, ibUploadBytes;
    int visibleSkinnedMeshes;
    int totalAvailableVRamMBytes;
};

struct PhysicsStats
{
    int activeRigidbodies, sleepingRigidbodies, numberOfContacts, numberOfStaticColliders, numberOfDynamicColliders;
};

struct Physics2DStats
{
    int totalBodyCount, activeBodyCount, sleepingBodyCount, dynamicBodyCount, kinematicBodyCount;
    int discreteBodyCount, continuousBodyCount, jointCount, contactCount;
    int activeColliderShapesCount, sleepingColliderShapesCount;
    int stepTime, contactTime, solveTime, solveInitialization, solveVelocity, solvePosition, solveBroadphase, solveTimeOfImpact;
};

struct DebugStats
{
    int m_ProfilerMemoryUsage;
    int m_ProfilerMemoryUsageOthers;
    int m_AllocatedProfileSamples;
};

struct AudioStats
{
    int playingSources, pausedSources, audioCPUusage, audioMemUsage, audioMaxMemUsage, audioVoices;
    int audioClipCount, audioSourceCount, audioMemDetailsUsage;
    // The audio kit's memory by kind, in the order of its memory-usage details.
    int audioMemDetails[48];
};

enum { kChartValueCount = 14 };

struct AllProfilerStats
{
    MemoryStats memoryStats;
    DrawStats drawStats = {};
    PhysicsStats physicsStats = {};
    Physics2DStats physics2DStats = {};
    DebugStats debugStats = {};
    AudioStats audioStats = {};
    int chartSample[kChartValueCount] = {};
    int chartSampleSelected[kChartValueCount] = {};

    void Serialize(dynamic_array<int>& out) const;
    bool Deserialize(IntArrayReader& cursor);
};

// Fills the record at a kept frame's end from the subsystems that own the numbers.
void CollectProfilerStats(AllProfilerStats& stats);
void CollectMemoryAllocationStats(MemoryStats& stats);
void CollectDrawStats(DrawStats& stats);
// The bytes allocated through the engine's memory manager now.
size_t GetUsedHeapSize();
// The device's video memory as whole megabytes, halves rounded away from zero.
int RoundVideoMemoryMB(float megabytes);
// Up to 99999 ns "<n> nano", else milliseconds with four truncated decimals ("12.3456").
std::string GetFormattedSmallTime(uint64_t nanoseconds);
