// Word layout of the statistics record: memory sizes as kilobytes, the per-class object counts
// as (class ID, count) pairs ended by -1, every other part word for word.
#include "Runtime/Profiler/ProfilerStats.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/SerializationUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>
#include <type_traits>

namespace
{
// WritePlain and ReadPlain copy these structs as raw memory, and the record has no tags or lengths
// for them. Adding, removing or reordering a field therefore shifts or reinterprets the words that
// follow. AudioStats, for example, is 9 single ints plus 48 details, which makes 57 words.
static_assert(sizeof(DrawStats) == 24 * 4 && sizeof(PhysicsStats) == 5 * 4 && sizeof(Physics2DStats) == 19 * 4
    && sizeof(DebugStats) == 3 * 4 && sizeof(AudioStats) == 57 * 4, "the stored word counts of the statistics parts");

// Class IDs index the per-class list; a stored list longer than this is not a list of class IDs.
const int kMaxStoredClassCount = 1 << 20;

// The order here is the stored order, since Serialize and Deserialize both walk this table.
// bytesUsedTotal is word 0 and bytesVirtual word 12; moving an entry changes the meaning of
// records already written.
int64_t MemoryStats::* const kSizeFields[] = {
    &MemoryStats::bytesUsedTotal, &MemoryStats::bytesUsedKorva, &MemoryStats::bytesUsedMono,
    &MemoryStats::bytesUsedGFX, &MemoryStats::bytesUsedFMOD, &MemoryStats::bytesUsedProfiler,
    &MemoryStats::bytesReservedTotal, &MemoryStats::bytesReservedKorva, &MemoryStats::bytesReservedMono,
    &MemoryStats::bytesReservedGFX, &MemoryStats::bytesReservedFMOD, &MemoryStats::bytesReservedProfiler,
    &MemoryStats::bytesVirtual, &MemoryStats::bytesCommitedLimit, &MemoryStats::bytesCommitedTotal};

// These follow the 15 sizes as words 15 to 28. Unlike the sizes they are plain ints stored
// unscaled, the byte totals among them included.
int MemoryStats::* const kCountFields[] = {
    &MemoryStats::textureCount, &MemoryStats::textureBytes, &MemoryStats::meshCount, &MemoryStats::meshBytes,
    &MemoryStats::materialCount, &MemoryStats::materialBytes, &MemoryStats::animationClipCount,
    &MemoryStats::animationClipBytes, &MemoryStats::audioCount, &MemoryStats::audioBytes,
    &MemoryStats::assetCount, &MemoryStats::sceneObjectCount, &MemoryStats::gameObjectCount,
    &MemoryStats::totalObjectsCount};

template<typename T>
void WritePlain(dynamic_array<int>& out, const T& part)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain word records");
    // The division drops a remainder, so a part must be a whole number of 4-byte words. The size
    // assertion above guarantees that for the five structs written this way.
    WriteIntArray(out, reinterpret_cast<const int*>(&part), (int)(sizeof(T) / 4));
}

template<typename T>
bool ReadPlain(IntArrayReader& cursor, T& part)
{
    // The check for the whole part comes before the copy, so a record that is too short leaves
    // `part` untouched instead of half filled.
    if (!cursor.Require(sizeof(T) / 4))
        return false;
    memcpy(&part, cursor.position, sizeof(T));
    cursor.position += sizeof(T) / 4;
    return true;
}
}

void MemoryStats::Serialize(dynamic_array<int>& out) const
{
    // The shift drops the part below one kilobyte: 1500 bytes become 1. It also lets a 32-bit word
    // carry sizes just under 2 TiB; 1 TiB, for example, is stored as 1 << 30.
    for (int64_t MemoryStats::* field : kSizeFields)
        out.push_back((int)(int32_t)(this->*field >> 10));
    for (int MemoryStats::* field : kCountFields)
        out.push_back(this->*field);
    // This is the length of the list, not the number of pairs that follow. The reader needs it to
    // rebuild the list at full size, with the classes skipped below as zeros.
    out.push_back((int)classCount.size());
    for (size_t classID = 0; classID < classCount.size(); ++classID)
    {
        if (classCount[classID] == 0)
            continue;
        out.push_back((int)classID);
        out.push_back(classCount[classID]);
    }
    // IDs are list indices and so start at 0, which leaves -1 free as the end mark. An empty list
    // is still written as the two words 0 and -1.
    out.push_back(-1);
}

// Fields are overwritten as the words are read, so after a false return the object holds a mix of
// new and earlier values.
bool MemoryStats::Deserialize(IntArrayReader& cursor)
{
    // The cast comes before the multiplication so that it runs in 64 bits: a stored 1 << 30 gives
    // 1 << 40, which would overflow an int.
    for (int64_t MemoryStats::* field : kSizeFields)
        this->*field = (int64_t)cursor.ReadInt() * 1024;
    for (int MemoryStats::* field : kCountFields)
        this->*field = cursor.ReadInt();
    const int listCount = cursor.ReadInt();
    // One check covers all 30 reads above, because a failed cursor stays failed and yields zeros.
    if (cursor.failed)
        return false;
    // The count sizes an allocation, so it is bounded before the resize. The limit itself is
    // accepted, which caps the list at 4 MiB of ints.
    if (listCount < 0 || listCount > kMaxStoredClassCount)
    {
        ErrorString(Format("Profiler frame refused: per-class object list of %d entries", listCount));
        // The read itself succeeded, so the cursor has to be marked by hand; otherwise later reads
        // would go on from the middle of a refused record.
        cursor.failed = true;
        return false;
    }
    // Clearing first makes each entry a new one, so counts from an earlier read cannot survive for
    // classes that have no pair in this record.
    classCount.clear();
    classCount.resize_initialized((size_t)listCount, 0);
    // Each turn either consumes a word or fails the cursor, so the loop ends even when the end
    // mark is absent.
    for (;;)
    {
        const int classID = cursor.ReadInt();
        if (cursor.failed)
            return false;
        // Tested before the count is read, because the end mark has no count behind it, and before
        // the range check, which would refuse -1.
        if (classID == -1)
            return true;
        const int count = cursor.ReadInt();
        if (cursor.failed)
            return false;
        // The ID becomes an index below, so it must lie within the list just sized. With a list
        // length of 0, any pair is refused.
        if (classID < 0 || classID >= listCount)
        {
            ErrorString(Format("Profiler frame refused: class ID %d outside its per-class list of %d entries", classID, listCount));
            cursor.failed = true;
            return false;
        }
        // If an ID occurs twice, the later count replaces the earlier one.
        classCount[(size_t)classID] = count;
    }
}

// Only the memory part varies in length; the parts after it add a fixed 24 + 5 + 19 + 3 + 57 + 14
// + 14 = 136 words. Deserialize must read in this same order.
void AllProfilerStats::Serialize(dynamic_array<int>& out) const
{
    memoryStats.Serialize(out);
    WritePlain(out, drawStats);
    WritePlain(out, physicsStats);
    WritePlain(out, physics2DStats);
    WritePlain(out, debugStats);
    WritePlain(out, audioStats);
    WriteIntArray(out, chartSample, kChartValueCount);
    WriteIntArray(out, chartSampleSelected, kChartValueCount);
}

bool AllProfilerStats::Deserialize(IntArrayReader& cursor)
{
    // The chain stops at the first part that fails, and the parts behind it keep the values they
    // had.
    return memoryStats.Deserialize(cursor)
        && ReadPlain(cursor, drawStats)
        && ReadPlain(cursor, physicsStats)
        && ReadPlain(cursor, physics2DStats)
        && ReadPlain(cursor, debugStats)
        && ReadPlain(cursor, audioStats)
        && ReadIntArray(cursor, chartSample, kChartValueCount)
        && ReadIntArray(cursor, chartSampleSelected, kChartValueCount);
}

void CollectMemoryAllocationStats(MemoryStats& stats)
{
    // Without the tracker, the tracked counts and the class list keep whatever the caller's object
    // held before.
    if (MemoryProfilerStats* objects = GetMemoryProfilerStatsPtr())
    {
        // The row number is cast to TrackedList below, so the rows must stand in the order of that
        // enum; a swapped row would file one kind's numbers under another.
        int MemoryStats::* const listFields[MemoryProfilerStats::kTrackedListCount][2] = {
            {&MemoryStats::textureCount, &MemoryStats::textureBytes},
            {&MemoryStats::meshCount, &MemoryStats::meshBytes},
            {&MemoryStats::materialCount, &MemoryStats::materialBytes},
            {&MemoryStats::animationClipCount, &MemoryStats::animationClipBytes},
            {&MemoryStats::audioCount, &MemoryStats::audioBytes}};
        for (int list = 0; list < MemoryProfilerStats::kTrackedListCount; ++list)
        {
            const MemoryProfilerStats::ListSummary summary = objects->SummarizeList((MemoryProfilerStats::TrackedList)list);
            stats.*listFields[list][0] = summary.count;
            stats.*listFields[list][1] = summary.bytes;
        }
        stats.assetCount = objects->GetAssetCount();
        stats.sceneObjectCount = objects->GetSceneObjectCount();
        stats.gameObjectCount = objects->GetGameObjectCount();
        objects->CopyClassCounts(stats.classCount);
    }
    stats.totalObjectsCount = Object::GetLiveObjectCount();

    MemoryManager& manager = GetMemoryManager();
    const BaseAllocator* profilerAllocator = manager.GetAllocator(kMemProfiler);
    stats.bytesUsedProfiler = profilerAllocator != nullptr ? (int64_t)profilerAllocator->GetAllocatedMemorySize() : 0;
    stats.bytesReservedProfiler = profilerAllocator != nullptr ? (int64_t)profilerAllocator->GetReservedSizeTotal() : 0;
    // Used and reserved share a single figure here, as they do for the graphics driver below.
    stats.bytesUsedFMOD = stats.bytesReservedFMOD = (int64_t)manager.GetAllocatedMemory(kMemFMOD);
    stats.bytesUsedGFX = stats.bytesReservedGFX = (int64_t)MemoryManager::GetRegisteredGfxDriverMemory();
    // The script heap exists only once the runtime has started.
    const bool scriptRuntime = mono_get_root_domain() != nullptr;
    stats.bytesUsedMono = scriptRuntime ? scripting_gc_get_used_size() : 0;
    stats.bytesReservedMono = scriptRuntime ? mono_gc_get_heap_size() : 0;

    // The profiler and FMOD figures must already be set, since they are taken out of the manager's
    // total: 100 in total with 10 and 20 gives 70. The cast keeps the subtraction signed.
    stats.bytesUsedKorva = (int64_t)manager.GetTotalAllocatedMemory() - stats.bytesUsedProfiler - stats.bytesUsedFMOD;
    stats.bytesUsedTotal = stats.bytesUsedMono + stats.bytesUsedKorva + stats.bytesUsedGFX + stats.bytesUsedProfiler;
    stats.bytesReservedKorva = (int64_t)manager.GetTotalReservedMemory() - stats.bytesReservedProfiler - stats.bytesReservedFMOD;
    stats.bytesReservedTotal = stats.bytesReservedMono + stats.bytesReservedKorva + stats.bytesReservedGFX + stats.bytesReservedProfiler;

    stats.bytesVirtual = (int64_t)systeminfo::GetUsedVirtualMemoryMB() * 1048576;
    stats.bytesCommitedLimit = 0;
    stats.bytesCommitedTotal = 0;
}

size_t GetUsedHeapSize()
{
    // This is the manager's whole total, including the profiler and FMOD shares that
    // bytesUsedKorva leaves out.
    return GetMemoryManager().GetTotalAllocatedMemory();
}

int RoundVideoMemoryMB(float megabytes)
{
    // Half a megabyte and more rounds away from zero.
    return megabytes >= 0.0f ? (int)(megabytes + 0.5f) : (int)(megabytes - 0.5f);
}

void CollectDrawStats(DrawStats& stats)
{
    stats.totalAvailableVRamMBytes = RoundVideoMemoryMB(gGraphicsCaps.videoMemoryMB);
    stats.renderTextureCount = RenderTexture::GetCreatedRenderTextureCount();
    stats.renderTextureBytes = (int)RenderTexture::GetCreatedRenderTextureBytes();
    // The three values above need no device. Without one, the remaining fields keep what the
    // caller passed in.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxDeviceStats& deviceStats = device.GetFrameStats();
    const GfxDeviceStats::DrawStats& draws = deviceStats.GetDrawStats();
    stats.calls = draws.calls;
    stats.triangles = draws.tris;
    stats.vertices = draws.verts;
    stats.batchedCalls = draws.batchedCalls;
    stats.batchedTriangles = draws.batchedTris;
    stats.batchedVertices = draws.batchedVerts;
    stats.shadowCasters = deviceStats.GetClientStats().shadowCasters;
    // Must run before the two texture fields are read. `draws` is a reference, so the reads below
    // see the statistics as they stand after this call.
    deviceStats.AccumulateUsedTextureUsage();
    stats.usedTextureCount = draws.usedTextureCount;
    stats.usedTextureBytes = draws.usedTextureBytes;
    const GfxDeviceStats::StateStats& state = deviceStats.GetStateStats();
    stats.renderTextureStateChanges = state.renderTexture;
    stats.screenWidth = deviceStats.GetScreenWidth();
    stats.screenHeight = deviceStats.GetScreenHeight();
    stats.screenFSAA = deviceStats.GetAntiAliasing();
    stats.screenBytes = deviceStats.GetScreenBytes();
    stats.vboTotal = device.GetTotalVBOCount();
    stats.vboTotalBytes = device.GetTotalVBOBytes();
    stats.vboUploads = state.vboUploads;
    stats.vboUploadBytes = state.vboUploadBytes;
    stats.ibUploads = state.ibUploads;
    stats.ibUploadBytes = state.ibUploadBytes;
    stats.visibleSkinnedMeshes = SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount();
}

// The chart values are not filled here; they stay as the caller left them.
void CollectProfilerStats(AllProfilerStats& stats)
{
    CollectMemoryAllocationStats(stats.memoryStats);
    CollectDrawStats(stats.drawStats);
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->GetDebugStats(stats.debugStats);
    // A part whose module is absent keeps the frame object's previous values.
    if (IAudio* audio = GetIAudio())
        audio->GetProfilerStats(stats.audioStats);
    if (IPhysics* physics = GetIPhysics())
        physics->GetProfilerStats(stats.physicsStats);
    if (IPhysics2D* physics2D = GetIPhysics2D())
        physics2D->GetProfilerStats(stats.physics2DStats);
}

std::string GetFormattedSmallTime(uint64_t nanoseconds)
{
    if (nanoseconds <= 99999)
        return Format("%d nano", (int)nanoseconds);
    // Milliseconds with four decimals, truncated: the digits of the 100-nanosecond count.
    std::string digits = std::to_string(nanoseconds / 100);
    // With four digits nothing is left to stand before the point, so the zero is added: 123456 ns
    // gives 1234 and then "0.1234".
    if (digits.size() < 5)
        return "0." + std::string(4 - digits.size(), '0') + digits;
    // The last four digits are the decimals: 12345678 ns gives 123456, and the point goes in after
    // "12".
    digits.insert(digits.size() - 4, ".");
    return digits;
}
