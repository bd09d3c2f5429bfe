// Word layout of the statistics record: memory sizes as kilobytes, the per-class object counts
// as (class ID, count) pairs ended by -1, every other part word for word.
#include "Runtime/Profiler/ProfilerStats.h"

#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/SerializationUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <type_traits>

namespace
{
static_assert(sizeof(DrawStats) == 24 * 4 && sizeof(PhysicsStats) == 5 * 4 && sizeof(Physics2DStats) == 19 * 4
    && sizeof(DebugStats) == 3 * 4 && sizeof(AudioStats) == 57 * 4, "the stored word counts of the statistics parts");

// Class IDs index the per-class list; a stored list longer than this is not a list of class IDs.
const int kMaxStoredClassCount = 1 << 20;

int64_t MemoryStats::* const kSizeFields[] = {
    &MemoryStats::bytesUsedTotal, &MemoryStats::bytesUsedKorva, &MemoryStats::bytesUsedMono,
    &MemoryStats::bytesUsedGFX, &MemoryStats::bytesUsedFMOD, &MemoryStats::bytesUsedProfiler,
    &MemoryStats::bytesReservedTotal, &MemoryStats::bytesReservedKorva, &MemoryStats::bytesReservedMono,
    &MemoryStats::bytesReservedGFX, &MemoryStats::bytesReservedFMOD, &MemoryStats::bytesReservedProfiler,
    &MemoryStats::bytesVirtual, &MemoryStats::bytesCommitedLimit, &MemoryStats::bytesCommitedTotal};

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
    WriteIntArray(out, reinterpret_cast<const int*>(&part), (int)(sizeof(T) / 4));
}

template<typename T>
bool ReadPlain(IntArrayReader& cursor, T& part)
{
    if (!cursor.Require(sizeof(T) / 4))
        return false;
    memcpy(&part, cursor.position, sizeof(T));
    cursor.position += sizeof(T) / 4;
    return true;
}
}

void MemoryStats::Serialize(dynamic_array<int>& out) const
{
    for (int64_t MemoryStats::* field : kSizeFields)
        out.push_back((int)(int32_t)(this->*field >> 10));
    for (int MemoryStats::* field : kCountFields)
        out.push_back(this->*field);
    out.push_back((int)classCount.size());
    for (size_t classID = 0; classID < classCount.size(); ++classID)
    {
        if (classCount[classID] == 0)
            continue;
        out.push_back((int)classID);
        out.push_back(classCount[classID]);
    }
    out.push_back(-1);
}

bool MemoryStats::Deserialize(IntArrayReader& cursor)
{
    for (int64_t MemoryStats::* field : kSizeFields)
        this->*field = (int64_t)cursor.ReadInt() * 1024;
    for (int MemoryStats::* field : kCountFields)
        this->*field = cursor.ReadInt();
    const int listCount = cursor.ReadInt();
    if (cursor.failed)
        return false;
    if (listCount < 0 || listCount > kMaxStoredClassCount)
    {
        ErrorString(Format("Profiler frame refused: per-class object list of %d entries", listCount));
        cursor.failed = true;
        return false;
    }
    classCount.clear();
    classCount.resize_initialized((size_t)listCount, 0);
    for (;;)
    {
        const int classID = cursor.ReadInt();
        if (cursor.failed)
            return false;
        if (classID == -1)
            return true;
        const int count = cursor.ReadInt();
        if (cursor.failed)
            return false;
        if (classID < 0 || classID >= listCount)
        {
            ErrorString(Format("Profiler frame refused: class ID %d outside its per-class list of %d entries", classID, listCount));
            cursor.failed = true;
            return false;
        }
        classCount[(size_t)classID] = count;
    }
}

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
    return memoryStats.Deserialize(cursor)
        && ReadPlain(cursor, drawStats)
        && ReadPlain(cursor, physicsStats)
        && ReadPlain(cursor, physics2DStats)
        && ReadPlain(cursor, debugStats)
        && ReadPlain(cursor, audioStats)
        && ReadIntArray(cursor, chartSample, kChartValueCount)
        && ReadIntArray(cursor, chartSampleSelected, kChartValueCount);
}

void CollectProfilerStats(AllProfilerStats& stats)
{
    // Memory, rendering, audio and physics parts come from their subsystems as each is built;
    // a part whose subsystem is absent keeps the frame object's previous values.
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->GetDebugStats(stats.debugStats);
}
