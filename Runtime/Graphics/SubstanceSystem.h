// SubstanceSystem: the process's one scheduler of procedural texture generation. It owns the
// kit's render context and the worker "KorvaSubstanceThread" that links and generates queued
// materials, the queues that carry a material from loading to uploaded textures, the memory
// budgets handed to the kit, and the main-thread step that uploads finished textures.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Graphics/SubstanceInput.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class ProceduralMaterial;
class ProceduralTexture;
class SubstanceArchive;
struct LoadProgress;

class SubstanceSystem
{
public:
    // One unit of work for one material. Destroying it leaves its results' pixel buffers alone:
    // whoever discards a generated Substance frees them first.
    struct Substance
    {
        ProceduralMaterial* material = nullptr;
        std::map<std::string, SubstanceValue> inputs;
        std::map<ProceduralTexture*, SubstanceTexture_> results;
    };

    // Sets a processor usage for a scope and puts the previous one back at its end.
    class Context
    {
    public:
        explicit Context(ProceduralProcessorUsage usage);
        ~Context();
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;

    private:
        ProceduralProcessorUsage m_Saved;
    };

    static const int s_maximumSubstancePerFrame = 40;

    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread.
    void Update(bool stopping);
    void WaitFinished(const ProceduralMaterial* material);
    void WaitFinished(LoadProgress* progress);
    void SetProcessorUsage(ProceduralProcessorUsage usage);
    ProceduralProcessorUsage GetProcessorUsage() const { return m_ProcessorUsage.load(); }
    void ClearProcessingQueue();
    void SetOutputCallback(void* function);

    // Any thread.
    void QueueLoading(ProceduralMaterial* material);
    void QueueSubstance(ProceduralMaterial* material);
    void QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    void QueryClearCache(ProceduralMaterial* material);
    void NotifySubstanceCreation(ProceduralMaterial* material);
    void NotifySubstanceDestruction(ProceduralMaterial* material);
    void NotifyTextureDestruction(ProceduralTexture* texture);
    void NotifyPackageDestruction(SubstanceArchive* archive);
    bool IsSubstanceProcessing(const ProceduralMaterial* material);
    bool AreQueuesEmpty();
    bool AreIntegratingQueuesEmpty();
    static uint64_t GetProceduralMemoryBudget(ProceduralCacheSize size);
    // The kit's 32 processor bytes (9 use, 1 do not) for a usage on that many processors.
    static void FillProcessorUsage(ProceduralProcessorUsage usage, int processorCount, uint8_t processors[32]);

    // The loader bumps the stamp before it reads a level; materials copy it when constructed.
    int32_t GetLoadStamp() const { return m_LoadStamp.load(); }
    void IncrementLoadStamp() { m_LoadStamp.fetch_add(1); }

    // Worker thread and kit callbacks.
    static void* ThreadMain(void* system);
    void UpdateThreaded();
    void Integrate();
    void ApplyMemoryBudget(ProceduralMaterial* material, bool active, bool raise);
    void UpdateMemoryBudget();
    void ForceSubstanceResults(std::map<ProceduralTexture*, SubstanceTexture_>& results);
    SubstanceContext* GetKitContext() const { return m_KitContext; }
    // Shuffled output UID to the texture receiving it; the worker's, rebuilt per generation.
    std::map<uint32_t, ProceduralTexture*>& GetOutputMap() { return m_OutputMap; }

    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* block);
    static void OnInputImageLock(SubstanceHandle* handle, size_t jobUserData, unsigned int inputIndex, SubstanceTextureInput_** current, const SubstanceTextureInput_* preferred);
    static void OnInputImageUnlock(SubstanceHandle* handle, size_t jobUserData, unsigned int inputIndex, SubstanceTextureInput_* textureInput);
    static void OnOutOfMemory(SubstanceHandle* handle, int memoryType);
    static void OnOutputCompleted(SubstanceHandle* handle, unsigned int outputIndex, size_t jobUserData);

private:
    typedef std::list<Substance*, stl_allocator<Substance*, kMemSubstanceId>> SubstanceList;
    typedef std::vector<ProceduralMaterial*, stl_allocator<ProceduralMaterial*, kMemSubstanceId>> MaterialList;

    static Substance* FindSubstance(SubstanceList& list, const ProceduralMaterial* material);
    static Substance* NewSubstance(ProceduralMaterial* material);
    void Signal();
    int LoadingQueueSize();
    static void FreeResults(Substance& substance);
    static void ApplyValues(Substance& substance);
    bool IsInLoadingQueue(const ProceduralMaterial* material);
    void RemoveFromLoadingQueue(const ProceduralMaterial* material);
    // The six destruction steps, for every material the predicate selects; the current
    // Substance is waited for while waitFor holds for it.
    template<class Selects, class WaitsFor>
    void RemoveMaterials(Selects selects, WaitsFor waitsFor);
    Substance* GetCurrentSubstance();

    SubstanceDevice_ m_KitDevice;
    SubstanceContext* m_KitContext = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputMap;
    std::atomic<int32_t> m_LoadStamp { 0 };
    SubstanceList m_PendingInputs;
    SubstanceList m_ProcessingQueue;
    SubstanceList m_IntegrationQueue;
    MaterialList m_LoadingQueue;
    Thread m_Thread;
    Mutex m_ProcessingMutex;      // 1
    Mutex m_IntegrationMutex;     // 2
    Mutex m_CurrentMutex;         // 3
    Mutex m_LoadingMutex;         // 4
    Mutex m_PendingInputsMutex;   // 5
    Substance* m_CurrentSubstance = nullptr;
    void* m_OutputCallback = nullptr;
    ProceduralMaterial* m_LastBudgetedMaterial = nullptr;
    Mutex m_BudgetMutex;          // 6
    MaterialList m_AnimatedMaterials;
    std::atomic<ProceduralProcessorUsage> m_ProcessorUsage { 1 };
    std::atomic<ProceduralMaterial*> m_BudgetResetMaterial { nullptr };
    Mutex m_IntegrateMutex;       // 7
    Mutex m_AnimatedMutex;        // 8
    // Non-zero while a WaitFinished runs (the main thread's and the loader's may overlap).
    std::atomic<int> m_WaitingCount { 0 };
    // The worker's wake-up: any number of signals given while it works make one more round of
    // steps, so a caller that signals in a loop cannot keep it busy taking signals.
    std::mutex m_WakeUpMutex;
    std::condition_variable m_WakeUpCondition;
    bool m_WakeUpRequested = false;
    bool m_QuitRequested = false;
};

SubstanceSystem& GetSubstanceSystem();
SubstanceSystem* GetSubstanceSystemPtr();
