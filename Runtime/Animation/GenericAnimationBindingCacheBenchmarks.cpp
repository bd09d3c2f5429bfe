// Finding bound fields in a class table of 500 animatable fields (the sorted entries and their
// hash buckets), as BindGenericComponent does for every binding of a class, beside
// std::unordered_map from attribute hash to field over the same fields; read the pair as a ratio. Every field is looked up once per iteration, in a
// shuffled order.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"

using namespace KorvaEngine::Animation;

namespace
{
const int kFieldCount = 500;

struct FieldTable
{
    dynamic_array<CachedBinding> entries { MemLabelId(kMemAnimationId) };
    CachedComponentBindings* table = nullptr;
    std::unordered_map<uint32_t, CachedBinding> map;
    std::vector<uint32_t> lookups;

    FieldTable()
    {
        // Fields as a component's type tree holds them: groups of named floats.
        TypeTree root("Base", "Component", -1);
        for (int i = 0; i < kFieldCount / 4; ++i)
        {
            root.m_Children.emplace_back(("m_Group" + std::to_string(i)).c_str(), "Vector4f", 16);
            TypeTree& group = root.m_Children.back();
            group.m_ByteOffset = 16 * i;
            for (int lane = 0; lane < 4; ++lane)
            {
                const char names[4][2] = { "x", "y", "z", "w" };
                group.m_Children.emplace_back(names[lane], "float", 4);
                group.m_Children.back().m_ByteOffset = 16 * i + 4 * lane;
            }
        }
        CollectAnimatableFields(root, nullptr, 0, entries);
        table = CreateComponentBindingTable(0, nullptr, entries);
        for (const CachedBinding& entry : entries)
        {
            map.emplace(entry.attributeHash, entry);
            lookups.push_back(entry.attributeHash);
        }
        std::shuffle(lookups.begin(), lookups.end(), std::mt19937(125));
    }
};

const FieldTable& GetFieldTable()
{
    static FieldTable table;
    return table;
}

void ClassTableLookup_SortedTable(benchmark::State& state)
{
    const FieldTable& fields = GetFieldTable();
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (uint32_t hash : fields.lookups)
            sum += FindCachedBinding(*fields.table, hash)->offset;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)fields.lookups.size());
}
BENCHMARK(ClassTableLookup_SortedTable);

void ClassTableLookup_UnorderedMap(benchmark::State& state)
{
    const FieldTable& fields = GetFieldTable();
    for (auto _ : state)
    {
        int32_t sum = 0;
        for (uint32_t hash : fields.lookups)
            sum += fields.map.find(hash)->second.offset;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)fields.lookups.size());
}
BENCHMARK(ClassTableLookup_UnorderedMap);
}
