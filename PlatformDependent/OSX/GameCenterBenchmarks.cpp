// The bridge's cost of handing 1,000 loaded scores to C#: the score records made and filled
// from the kit's result, each logged, and "ScoreLoaderCallbackWrapper" called by name; against
// the same array built by hand with mono_array_new and passed by mono_runtime_invoke, in the
// same run.
#include "PlatformDependent/OSX/GameCenter.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
const int kScoreCount = 1000;

GameServiceScoreResult LoadedScores()
{
    GameServiceScoreResult result;
    for (int i = 0; i < kScoreCount; ++i)
    {
        GameServiceRankedScore score;
        score.score = GameServiceScore { "fastest.laps", "local:" + std::to_string(1000 + i), 5000000000LL - i * 977, 1800000000 - i };
        score.formattedValue = std::to_string((long long)score.score.value);
        score.rank = i + 1;
        result.scores.push_back(score);
    }
    result.maxRange = kScoreCount;
    return result;
}

// Console lines are formatted but written nowhere.
bool DropLine(LogType, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    benchmark::DoNotOptimize(line);
    return false;
}

struct ScoreScripts
{
    MonoClass* scoreData = nullptr;
    MonoMethod* callback = nullptr;

    ScoreScripts()
    {
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        if (manager == nullptr)
            return;
        scoreData = manager->GetCommonClasses().gcScoreData;
        MonoClass* platform = manager->GetCommonClasses().gameCenterPlatform;
        callback = platform != nullptr ? mono_class_get_method_from_name(platform, "ScoreLoaderCallbackWrapper", 1) : nullptr;
    }
};

ScoreScripts& GetScoreScripts()
{
    static ScoreScripts s_Scripts;
    return s_Scripts;
}
}

static void BM_GameCenterDeliverScores1000_Bridge(benchmark::State& state)
{
    if (GetScoreScripts().callback == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    const GameServiceScoreResult result = LoadedScores();
    const GameServiceError success;
    SetLogEntryHandler(&DropLine);
    for (auto _ : state)
        DeliverLoadedScores(nullptr, result, success);
    SetLogEntryHandler(nullptr);
    state.SetItemsProcessed(state.iterations() * kScoreCount);
}
BENCHMARK(BM_GameCenterDeliverScores1000_Bridge);

static void BM_GameCenterDeliverScores1000_MonoArrayBaseline(benchmark::State& state)
{
    ScoreScripts& scripts = GetScoreScripts();
    if (scripts.callback == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    const GameServiceScoreResult result = LoadedScores();
    MonoDomain* domain = mono_domain_get();
    for (auto _ : state)
    {
        MonoArray* array = mono_array_new(domain, scripts.scoreData, (uintptr_t)kScoreCount);
        for (int i = 0; i < kScoreCount; ++i)
        {
            const GameServiceRankedScore& score = result.scores[i];
            GcScoreToMono* record = reinterpret_cast<GcScoreToMono*>(mono_array_addr_with_size(array, sizeof(GcScoreToMono), i));
            mono_gc_wbarrier_generic_store(&record->category, reinterpret_cast<MonoObject*>(mono_string_new(domain, score.score.category.c_str())));
            const uint64_t value = (uint64_t)score.score.value;
            record->valueLow = (int32_t)(uint32_t)value;
            record->valueHigh = (int32_t)(uint32_t)(value >> 32);
            record->date = (int32_t)score.score.date;
            mono_gc_wbarrier_generic_store(&record->formattedValue, reinterpret_cast<MonoObject*>(mono_string_new(domain, score.formattedValue.c_str())));
            mono_gc_wbarrier_generic_store(&record->playerID, reinterpret_cast<MonoObject*>(mono_string_new(domain, score.score.playerID.c_str())));
            record->rank = score.rank;
        }
        void* arguments[] = { array };
        MonoObject* exception = nullptr;
        mono_runtime_invoke(scripts.callback, nullptr, arguments, &exception);
        benchmark::DoNotOptimize(exception);
    }
    state.SetItemsProcessed(state.iterations() * kScoreCount);
}
BENCHMARK(BM_GameCenterDeliverScores1000_MonoArrayBaseline);
