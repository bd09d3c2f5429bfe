// The substance system: queues from loading to upload, the worker's linking and generation
// steps, the main thread's per-frame upload, waiting, memory budgets and the kit's callbacks.
// Lock order, outer first: animated (8), integrate (7), the material input mutex, then the
// loading queue (4) alone, or pending inputs (5), processing (1), current (3); the integration
// queue (2) is taken alone or inside the current Substance's mutex (3), the budget mutex (6) and
// the worker's wake-up mutex alone.
#include "Runtime/Graphics/SubstanceSystem.h"

#include <algorithm>

#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Carries procedural materials from loading to uploaded textures. A material waits in the loading
// queue until the worker has linked it; QueueSubstance then puts a Substance record into the
// processing queue, the worker applies the record's values and generates, and Update uploads the
// results and deletes the record. Values set in between travel in the record, or wait among the
// pending inputs until QueueSubstance picks them up. A record belongs to the list it sits in, or
// to the worker while it is the current one. Kit callbacks find the running material through
// m_CurrentSubstance, and waiting threads poll at this interval.
const double kPollInterval = 0.001;

template<class List, class Value>
bool Contains(const List& list, const Value& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
}

// Dereferences the pointer unchecked, so it may be called only between PostInitializeClass and
// CleanupClass. Code that can run outside that span uses GetSubstanceSystemPtr and tests for null.
SubstanceSystem& GetSubstanceSystem()
{
    return *SubstanceArchive::g_SubstanceSystem;
}

SubstanceSystem* GetSubstanceSystemPtr()
{
    return SubstanceArchive::g_SubstanceSystem;
}

// Changes the processor usage for the lifetime of a scope. The old value is read in the
// initializer list, before the body overwrites it, so nested contexts restore their values in
// reverse order.
SubstanceSystem::Context::Context(ProceduralProcessorUsage usage)
    : m_Saved(GetSubstanceSystem().GetProcessorUsage())
{
    GetSubstanceSystem().SetProcessorUsage(usage);
}

SubstanceSystem::Context::~Context()
{
    GetSubstanceSystem().SetProcessorUsage(m_Saved);
}

SubstanceSystem::SubstanceSystem()
{
    // Non-zero means failure. The pointer is then kept null, which the destructor and
    // SetOutputCallback test before they use the context; the worker thread starts all the same.
    if (substanceContextInitImpl(&m_KitContext, &m_KitDevice, kSubstanceContextVersion, 0) != 0)
    {
        ErrorString("Failed to initialize the procedural texture kit context");
        m_KitContext = nullptr;
    }
    else
    {
        // The kit's memory comes from OnMalloc under the kMemSubstance label. That is why result
        // buffers filled by the kit can be released with KORVA_FREE in FreeResults.
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackMalloc, (void*)&OnMalloc);
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackFree, (void*)&OnFree);
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackInputImageLock, (void*)&OnInputImageLock);
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackInputImageUnlock, (void*)&OnInputImageUnlock);
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackOutOfMemory, (void*)&OnOutOfMemory);
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackOutputCompleted, (void*)&OnOutputCompleted);
        m_OutputCallback = (void*)&OnOutputCompleted;
    }
    m_Thread.SetName("KorvaSubstanceThread");
    m_Thread.Run(&SubstanceSystem::ThreadMain, this);
    SetProcessorUsage(1);
    m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    {
        // The flag is set under the mutex the worker holds while testing it. Otherwise the worker
        // could find it false, miss the notification and sleep on, and WaitForExit would never
        // return.
        std::lock_guard<std::mutex> lock(m_WakeUpMutex);
        m_QuitRequested = true;
    }
    m_WakeUpCondition.notify_one();
    // The worker may still finish its round of steps before it sees the flag. Only after this line
    // is no one else using the context and the lists, which are emptied below without their locks.
    m_Thread.WaitForExit();
    if (m_KitContext != nullptr)
        substanceContextRelease(m_KitContext);
    for (SubstanceList* list : { &m_PendingInputs, &m_ProcessingQueue, &m_IntegrationQueue })
    {
        for (Substance* substance : *list)
        {
            FreeResults(*substance);
            KORVA_DELETE(substance, kMemSubstance);
        }
        list->clear();
    }
    // These two lists only point to materials and do not own them, so nothing is deleted.
    m_LoadingQueue.clear();
    m_AnimatedMaterials.clear();
}

void* SubstanceSystem::ThreadMain(void* data)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(data);
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(system.m_WakeUpMutex);
            // The predicate covers a signal given before the wait began as well as a wake-up
            // without any signal.
            system.m_WakeUpCondition.wait(lock, [&system] { return system.m_WakeUpRequested || system.m_QuitRequested; });
            if (system.m_QuitRequested)
                return nullptr;
            // Taken before the steps: a signal given while they run makes another round.
            system.m_WakeUpRequested = false;
        }
        // One signal buys a limited number of steps, and a step with an empty queue returns early.
        // What is left over waits for the next signal, which Update gives while any queue still
        // holds something.
        for (int step = 0; step < s_maximumSubstancePerFrame; ++step)
            system.UpdateThreaded();
    }
}

void SubstanceSystem::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_WakeUpMutex);
        m_WakeUpRequested = true;
    }
    m_WakeUpCondition.notify_one();
}

// The caller holds the lock of the list, and keeps holding it for as long as it uses the record
// found.
SubstanceSystem::Substance* SubstanceSystem::FindSubstance(SubstanceList& list, const ProceduralMaterial* material)
{
    for (Substance* substance : list)
        if (substance->material == material)
            return substance;
    return nullptr;
}

void SubstanceSystem::FreeResults(Substance& substance)
{
    for (auto& result : substance.results)
        if (result.second.buffer != nullptr)
            KORVA_FREE(kMemSubstance, result.second.buffer);
    substance.results.clear();
}

// The values are keyed by input name, so an input set several times since the last run reaches the
// material once, with its latest value.
void SubstanceSystem::ApplyValues(Substance& substance)
{
    for (auto& input : substance.inputs)
        substance.material->Callback_SetSubstanceInput(input.first, input.second);
}

SubstanceSystem::Substance* SubstanceSystem::NewSubstance(ProceduralMaterial* material)
{
    Substance* substance = KORVA_NEW(Substance, kMemSubstance)();
    substance->material = material;
    return substance;
}

void SubstanceSystem::UpdateThreaded()
{
    // Linking comes first, so a material linked in this step can already be generated in it.
    Integrate();
    Substance* substance = nullptr;
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (m_ProcessingQueue.empty())
            return;
        substance = m_ProcessingQueue.front();
        {
            // The record becomes current before it leaves the queue, both under the processing
            // lock. IsSubstanceProcessing looks at the queue first and at the current record after
            // it, so it cannot fall between the two.
            Mutex::AutoLock current(m_CurrentMutex);
            m_CurrentSubstance = substance;
        }
        m_ProcessingQueue.pop_front();
    }
    ProceduralMaterial* material = substance->material;
    // No queue lock is needed any more: QueueInput no longer finds this record and puts later
    // values into a new one.
    ApplyValues(*substance);
    ProceduralMaterial* resetMaterial = material;
    // Clears the request only when it is for this material; one for another material stays. A
    // failed exchange overwrites its first argument, hence the separate copy of the pointer.
    if (m_BudgetResetMaterial.compare_exchange_strong(resetMaterial, nullptr))
        ApplyMemoryBudget(material, false, false);
    // OnOutputCompleted looks outputs up here by id and ignores those it does not find, so ids of
    // the previous material must not remain.
    m_OutputMap.clear();
    const bool integrate = material->ProcessTexturesThreaded(substance->results);

    // The hand-over happens under the current Substance's lock, so no one who sees the
    // Substance gone from both places can miss it, and none sees a Substance already uploaded.
    Mutex::AutoLock current(m_CurrentMutex);
    if (integrate)
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_IntegrationQueue.push_back(substance);
    }
    else
    {
        FreeResults(*substance);
        KORVA_DELETE(substance, kMemSubstance);
    }
    m_CurrentSubstance = nullptr;
}

void SubstanceSystem::Integrate()
{
    {
        // A first look under the loading lock alone spares the worker the integrate mutex when
        // there is nothing to link.
        Mutex::AutoLock loading(m_LoadingMutex);
        if (m_LoadingQueue.empty())
            return;
    }
    // Held through the whole linking run, because the local list below holds bare pointers.
    // RemoveMaterials takes the same mutex, so no material in the list can be removed and
    // destroyed halfway through.
    Mutex::AutoLock integrate(m_IntegrateMutex);
    std::vector<ProceduralMaterial*> materials;
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        // The materials are copied and stay in the queue while they are linked, so
        // IsSubstanceProcessing goes on reporting them. The loading lock is free meanwhile, and
        // other threads can queue more.
        materials.assign(m_LoadingQueue.begin(), m_LoadingQueue.end());
    }
    ProceduralMaterial::PackSubstances(materials);
    for (ProceduralMaterial* material : materials)
    {
        // A linked material is generated at once unless it is broken, or the world is playing, its
        // loading behavior is to do nothing and no one has asked for it.
        if (!material->IsFlagEnabled(ProceduralMaterial::kFlagBroken)
            && (material->IsFlagEnabled(ProceduralMaterial::kFlagGenerateOnRequest) || !IsWorldPlaying() || material->GetLoadingBehavior() != ProceduralMaterial::kLoadingDoNothing))
        {
            QueueSubstance(material);
            m_BudgetResetMaterial.store(material);
        }
        // Only now does the material leave the loading queue. Had it left before QueueSubstance, a
        // waiting thread could find it in no queue and take it for finished.
        Mutex::AutoLock loading(m_LoadingMutex);
        RemoveFromLoadingQueue(material);
    }
}

void SubstanceSystem::Update(bool stopping)
{
    if (!AreQueuesEmpty())
        Signal();
    {
        // Values that no QueueSubstance call has picked up by now are discarded. A caller of
        // QueueInput on a linked material therefore has to queue the material before the next
        // Update for the value to count.
        Mutex::AutoLock pending(m_PendingInputsMutex);
        while (!m_PendingInputs.empty())
        {
            Substance* substance = m_PendingInputs.back();
            m_PendingInputs.pop_back();
            KORVA_DELETE(substance, kMemSubstance);
        }
    }
    // A wait on the main thread calls Update again and again; animations stand still during it, so
    // they do not add steps to the work being waited for.
    if (m_WaitingCount.load() == 0 && !stopping)
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        const TimeManager* time = GetTimeManagerPtr();
        const float now = time != nullptr ? (float)time->GetCurTime() : 0.0f;
        // A copy: an animation step may change the list through the material's notifications.
        const MaterialList materials = m_AnimatedMaterials;
        for (ProceduralMaterial* material : materials)
            material->UpdateAnimation(now);
    }
    // The limit bounds the uploads of one frame; the rest stays queued for the next call.
    for (int uploaded = 0; uploaded < s_maximumSubstancePerFrame; ++uploaded)
    {
        Substance* substance = nullptr;
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            if (m_IntegrationQueue.empty())
                break;
            substance = m_IntegrationQueue.front();
            m_IntegrationQueue.pop_front();
        }
        // The record is already off the queue, so the upload runs without the integration lock and
        // the worker can add results meanwhile. The buffers are freed only after every texture has
        // taken its pixels.
        for (auto& result : substance->results)
            result.first->UploadSubstanceTexture(result.second);
        FreeResults(*substance);
        KORVA_DELETE(substance, kMemSubstance);
    }
    if (stopping)
        ClearProcessingQueue();
}

// Records in this queue have no results yet, as those are filled only once a record is the current
// one, so deleting the record is enough. The record the worker is busy with is not touched.
void SubstanceSystem::ClearProcessingQueue()
{
    Mutex::AutoLock processing(m_ProcessingMutex);
    for (Substance* substance : m_ProcessingQueue)
        KORVA_DELETE(substance, kMemSubstance);
    m_ProcessingQueue.clear();
}

// Null brings back the built-in callback.
void SubstanceSystem::SetOutputCallback(void* function)
{
    m_OutputCallback = function != nullptr ? function : (void*)&OnOutputCompleted;
    if (m_KitContext != nullptr)
        substanceContextSetCallback(m_KitContext, kSubstanceCallbackOutputCompleted, m_OutputCallback);
}

void SubstanceSystem::WaitFinished(const ProceduralMaterial* material)
{
    // A counter and not a flag, since several threads can wait at once and animations may resume
    // only after the last of them.
    m_WaitingCount.fetch_add(1);
    while (IsSubstanceProcessing(material))
    {
        // Uploading happens in Update, so the main thread has to run it itself or the integration
        // queue would never drain. Any other thread only sleeps and relies on the main thread's
        // frames.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(kPollInterval);
    }
    m_WaitingCount.fetch_sub(1);
}

void SubstanceSystem::WaitFinished(LoadProgress* progress)
{
    m_WaitingCount.fetch_add(1);
    int queued = LoadingQueueSize();
    if (progress != nullptr)
        progress->totalItems += (float)queued;
    // Waits only for materials with the current load stamp; those of another load do not hold it
    // up.
    while (!AreIntegratingQueuesEmpty())
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        const int remaining = LoadingQueueSize();
        if (progress != nullptr)
        {
            // Counts what left the loading queue since the last look. With 10 queued at first and
            // 4 remaining, 6 are processed, and at weight 0.5 the progress reads 6 * 0.5 / 10 =
            // 0.3.
            progress->processedItems = std::min(progress->totalItems, progress->processedItems + (float)(queued - remaining));
            if (progress->progress != nullptr)
                *progress->progress = progress->totalItems == 0.0f ? 1.0f : progress->processedItems * progress->weight / progress->totalItems;
        }
        queued = remaining;
        Thread::Sleep(kPollInterval);
    }
    m_WaitingCount.fetch_sub(1);
}

int SubstanceSystem::LoadingQueueSize()
{
    Mutex::AutoLock loading(m_LoadingMutex);
    return (int)m_LoadingQueue.size();
}

// The thread priority changes at once. The processor table reaches a material only when
// ApplyMemoryBudget next runs for it.
void SubstanceSystem::SetProcessorUsage(ProceduralProcessorUsage usage)
{
    m_ProcessorUsage.store(usage);
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

// The caller holds m_LoadingMutex, here and in RemoveFromLoadingQueue; LoadingQueueSize takes it
// itself.
bool SubstanceSystem::IsInLoadingQueue(const ProceduralMaterial* material)
{
    return Contains(m_LoadingQueue, material);
}

void SubstanceSystem::RemoveFromLoadingQueue(const ProceduralMaterial* material)
{
    m_LoadingQueue.erase(std::remove(m_LoadingQueue.begin(), m_LoadingQueue.end(), material), m_LoadingQueue.end());
}

void SubstanceSystem::QueueLoading(ProceduralMaterial* material)
{
    if (material->IsFlagEnabled(ProceduralMaterial::kFlagBroken) || material->GetSubstanceHandle() != nullptr)
        return;
    Substance* pending = nullptr;
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        pending = FindSubstance(m_PendingInputs, material);
        if (pending != nullptr)
            m_PendingInputs.remove(pending);
    }
    // The record was taken out under the lock but is applied after its release: the material's
    // input mutex comes before the pending one in the lock order, so the material is not called
    // while the latter is held.
    if (pending != nullptr)
    {
        ApplyValues(*pending);
        KORVA_DELETE(pending, kMemSubstance);
    }
    Mutex::AutoLock loading(m_LoadingMutex);
    if (!IsInLoadingQueue(material))
        m_LoadingQueue.push_back(material);
}

void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (material->IsFlagEnabled(ProceduralMaterial::kFlagBroken))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        // While playing, Integrate would link a material with this loading behavior and then pass
        // over it. The flag records that someone did ask for it, so it is generated after linking.
        if (IsWorldPlaying() && material->GetLoadingBehavior() == ProceduralMaterial::kLoadingDoNothing)
            material->EnableFlag(ProceduralMaterial::kFlagGenerateOnRequest);
        QueueLoading(material);
        return;
    }
    // Both checks and the insertion under one hold, so a material is queued at most once.
    Mutex::AutoLock pendingLock(m_PendingInputsMutex);
    Mutex::AutoLock processing(m_ProcessingMutex);
    if (FindSubstance(m_ProcessingQueue, material) != nullptr)
        return;
    // A pending record moves over together with its values; without one, the material is generated
    // from the values it already has. A material that is just being generated is not in either
    // list, so it can be queued for another run.
    Substance* substance = FindSubstance(m_PendingInputs, material);
    if (substance != nullptr)
        m_PendingInputs.remove(substance);
    else
        substance = NewSubstance(material);
    m_ProcessingQueue.push_back(substance);
}

// The value goes to the first place that fits: straight into a material not linked yet, else into
// its queued record, else into its pending record. Two calls with 0.2 and 0.7 for one input leave
// only 0.7 in a record.
void SubstanceSystem::QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    if (material->IsFlagEnabled(ProceduralMaterial::kFlagBroken))
        return;
    SubstanceValue applied = value;
    if (material->GetSubstanceHandle() == nullptr)
    {
        material->Callback_SetSubstanceInput(name, applied);
        return;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (Substance* queued = FindSubstance(m_ProcessingQueue, material))
        {
            queued->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock pending(m_PendingInputsMutex);
        if (Substance* queued = FindSubstance(m_PendingInputs, material))
        {
            queued->inputs[name] = value;
            return;
        }
    }
    bool waitingForLink = false;
    {
        // Integrate takes a material off the loading queue only after linking, so it can have a
        // handle and still be in the queue. Its value then goes straight to the material, ahead of
        // its first generation.
        Mutex::AutoLock loading(m_LoadingMutex);
        waitingForLink = IsInLoadingQueue(material);
    }
    if (waitingForLink)
    {
        material->Callback_SetSubstanceInput(name, applied);
        return;
    }
    Substance* substance = NewSubstance(material);
    // Filled before it is inserted: until then no other thread can see the record, so the lock is
    // needed for the insertion alone.
    substance->inputs[name] = value;
    Mutex::AutoLock pending(m_PendingInputsMutex);
    m_PendingInputs.push_back(substance);
}

void SubstanceSystem::QueryClearCache(ProceduralMaterial* material)
{
    // The request is stored before the material is queued, so the worker finds it when it takes
    // the record up.
    m_BudgetResetMaterial.store(material);
    QueueSubstance(material);
}

void SubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    if (!material->IsFlagEnabled(ProceduralMaterial::kFlagAnimated))
        return;
    Mutex::AutoLock animated(m_AnimatedMutex);
    // A second notification must not add the material again, or it would be animated twice a
    // frame.
    if (!Contains(m_AnimatedMaterials, material))
        m_AnimatedMaterials.push_back(material);
}

// Takes every material that selects accepts out of the lists, the queues and the budget slots.
// waitsFor can be wider: it names the materials whose running generation has to end before the
// call returns. The order matters: the queues are emptied before the wait, so that the worker
// cannot start on another selected record.
template<class Selects, class WaitsFor>
void SubstanceSystem::RemoveMaterials(Selects selects, WaitsFor waitsFor)
{
    auto removeSelected = [&selects](MaterialList& materials) {
        materials.erase(std::remove_if(materials.begin(), materials.end(), selects), materials.end());
    };
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        removeSelected(m_AnimatedMaterials);
        // Waits for a linking run to end, since its local list may hold a selected material. It is
        // taken before the loading lock, the order Integrate uses.
        Mutex::AutoLock integrate(m_IntegrateMutex);
        Mutex::AutoLock loading(m_LoadingMutex);
        removeSelected(m_LoadingQueue);
    }
    auto destroySelected = [&selects](SubstanceList& list) {
        for (SubstanceList::iterator i = list.begin(); i != list.end();)
        {
            if (!selects((*i)->material))
            {
                ++i;
                continue;
            }
            FreeResults(**i);
            KORVA_DELETE(*i, kMemSubstance);
            i = list.erase(i);
        }
    };
    // Pending values of a destroyed material must not outlive it: the queries read their material.
    {
        Mutex::AutoLock pending(m_PendingInputsMutex);
        destroySelected(m_PendingInputs);
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        destroySelected(m_ProcessingQueue);
    }
    for (;;)
    {
        {
            // The lock is dropped between two looks, because the worker needs it to hand its
            // record over; holding it through the wait would stop both threads for good.
            Mutex::AutoLock current(m_CurrentMutex);
            if (m_CurrentSubstance == nullptr || !waitsFor(m_CurrentSubstance->material))
                break;
        }
        Thread::Sleep(kPollInterval);
    }
    {
        // Comes after the wait, since the generation that just ended may have put its record here.
        // Its result buffers are freed with it.
        Mutex::AutoLock integration(m_IntegrationMutex);
        destroySelected(m_IntegrationQueue);
    }
    {
        Mutex::AutoLock budget(m_BudgetMutex);
        // UpdateMemoryBudget reads the handle of the last budgeted material, so the pointer must
        // not outlive the material.
        if (m_LastBudgetedMaterial != nullptr && selects(m_LastBudgetedMaterial))
            m_LastBudgetedMaterial = nullptr;
    }
    ProceduralMaterial* reset = m_BudgetResetMaterial.load();
    // The exchange clears the slot only if it still holds the material just tested; a newer
    // request for another one is kept.
    if (reset != nullptr && selects(reset))
        m_BudgetResetMaterial.compare_exchange_strong(reset, nullptr);
}

void SubstanceSystem::NotifySubstanceDestruction(ProceduralMaterial* material)
{
    // Two materials without kit data count as sharing it.
    const SubstanceKitData* kitData = material->GetKitData();
    // Only this material is removed, but the wait covers each material with the same kit data,
    // because the linked data and the handle are shared between them.
    RemoveMaterials([material](const ProceduralMaterial* other) { return other == material; },
        [kitData](const ProceduralMaterial* current) { return current->GetKitData() == kitData; });
}

void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    // Results are keyed by texture pointer and uploaded through it, so the owner's records have to
    // go before the texture does.
    if (ProceduralMaterial* owner = texture->GetOwner())
        NotifySubstanceDestruction(owner);
}

void SubstanceSystem::NotifyPackageDestruction(SubstanceArchive* archive)
{
    auto usesArchive = [archive](const ProceduralMaterial* material) { return material->GetSubstancePackage() == archive; };
    RemoveMaterials(usesArchive, usesArchive);
}

// The places are checked in the order a record passes through them, and each hand-over makes it
// visible in the next place before the last one lets go. A moving record is thus found at least
// once. Pending inputs do not count, as nothing is generated for them yet.
bool SubstanceSystem::IsSubstanceProcessing(const ProceduralMaterial* material)
{
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        if (IsInLoadingQueue(material))
            return true;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (FindSubstance(m_ProcessingQueue, material) != nullptr)
            return true;
    }
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (m_CurrentSubstance != nullptr && m_CurrentSubstance->material == material)
            return true;
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    return FindSubstance(m_IntegrationQueue, material) != nullptr;
}

bool SubstanceSystem::AreQueuesEmpty()
{
    // Each queue under its own lock: the worker and the loader change them meanwhile.
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        if (!m_LoadingQueue.empty())
            return false;
    }
    {
        Mutex::AutoLock pending(m_PendingInputsMutex);
        if (!m_PendingInputs.empty())
            return false;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (!m_ProcessingQueue.empty())
            return false;
    }
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (m_CurrentSubstance != nullptr)
            return false;
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    return m_IntegrationQueue.empty();
}

bool SubstanceSystem::AreIntegratingQueuesEmpty()
{
    // Read once, so that all five checks ask about the same load even if the stamp changes
    // meanwhile.
    const int32_t stamp = m_LoadStamp.load();
    auto ofThisLoad = [stamp](const Substance* substance) { return substance->material->GetLoadStamp() == stamp; };
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        for (const ProceduralMaterial* material : m_LoadingQueue)
            if (material->GetLoadStamp() == stamp)
                return false;
    }
    {
        Mutex::AutoLock pending(m_PendingInputsMutex);
        if (std::any_of(m_PendingInputs.begin(), m_PendingInputs.end(), ofThisLoad))
            return false;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (std::any_of(m_ProcessingQueue.begin(), m_ProcessingQueue.end(), ofThisLoad))
            return false;
    }
    {
        Mutex::AutoLock current(m_CurrentMutex);
        if (m_CurrentSubstance != nullptr && ofThisLoad(m_CurrentSubstance))
            return false;
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    return std::none_of(m_IntegrationQueue.begin(), m_IntegrationQueue.end(), ofThisLoad);
}

// Sizes 0 to 2 are 128, 256 and 512 MiB. Any value outside 0 to 3 gives 1, which ApplyMemoryBudget
// recognizes for the working budget; the default sleep budget of 4 ends up there.
uint64_t SubstanceSystem::GetProceduralMemoryBudget(ProceduralCacheSize size)
{
    switch (size)
    {
        case 0: return 134217728ull;
        case 1: return 268435456ull;
        case 2: return 536870912ull;
        case 3: return 0;
        default: return 1;
    }
}

void SubstanceSystem::FillProcessorUsage(ProceduralProcessorUsage usage, int processorCount, uint8_t processors[32])
{
    const int count = std::max(1, processorCount);
    // Half is at least one processor: 8 give 4, so entries 0 to 3 get 9 and the others 1, while 3
    // give 1. Usages 0 and 3 fill the same table and differ only in the thread priority
    // SetProcessorUsage picks.
    const int half = count < 2 ? 1 : count / 2;
    for (int i = 0; i < 32; ++i)
    {
        if (usage == 2)
            processors[i] = i < half ? 9 : 1;
        else if (usage == 1)
            processors[i] = i == 0 ? 9 : 1;
        else
            processors[i] = 9;
    }
}

void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool active, bool raise)
{
    SubstanceHandle* handle = material->GetSubstanceHandle();
    if (handle == nullptr)
        return;
    SubstanceHardResources_ resources = {};
    FillProcessorUsage(m_ProcessorUsage.load(), ThreadHelper::GetProcessProcessorCount(), resources.processorsUsage);
    if (raise)
        material->SetProceduralMemoryWorkBudget(material->GetProceduralMemoryWorkBudget() + 1);
    if (active)
    {
        const uint64_t working = GetProceduralMemoryBudget(material->GetProceduralMemoryWorkBudget());
        // A working budget outside 0 to 3 falls back to 128 MiB. The sleep budget below is passed
        // on as it is, 1 included.
        resources.systemMemoryBudget = working == 1 ? GetProceduralMemoryBudget(0) : working;
    }
    else
        resources.systemMemoryBudget = GetProceduralMemoryBudget(material->GetProceduralMemorySleepBudget());
    if (substanceHandleSwitchHard(handle, 0, &resources, nullptr, nullptr) != 0)
        ErrorStringObject("Failed to set substance memory budget", material);
    // A raise comes from OnOutOfMemory, in the middle of a generation, so the handle is not
    // started again for it.
    if (!raise && substanceHandleStart(handle, 0) != 0)
        ErrorStringObject("Failed to update substance memory budget", material);
}

// Has to run during a generation, as the current record is used unchecked. The previous material
// drops to its sleep budget only if its handle differs: with a shared handle that would shrink the
// very one about to work.
void SubstanceSystem::UpdateMemoryBudget()
{
    Mutex::AutoLock budget(m_BudgetMutex);
    ProceduralMaterial* current = m_CurrentSubstance->material;
    if (m_LastBudgetedMaterial != nullptr && m_LastBudgetedMaterial->GetSubstanceHandle() != current->GetSubstanceHandle())
        ApplyMemoryBudget(m_LastBudgetedMaterial, false, false);
    m_LastBudgetedMaterial = current;
    ApplyMemoryBudget(current, true, false);
}

// Takes over the buffers: each goes into the current record or is freed here, so the caller must
// not free them afterwards.
void SubstanceSystem::ForceSubstanceResults(std::map<ProceduralTexture*, SubstanceTexture_>& results)
{
    // Outside a generation nobody would integrate or free them.
    if (m_CurrentSubstance == nullptr)
    {
        for (auto& result : results)
            if (result.second.buffer != nullptr)
                KORVA_FREE(kMemSubstance, result.second.buffer);
        results.clear();
        return;
    }
    for (auto& result : results)
    {
        SubstanceTexture_& entry = m_CurrentSubstance->results[result.first];
        // A buffer generated earlier for the same texture is replaced and freed, unless both
        // entries share one pointer, which must stay alive.
        if (entry.buffer != nullptr && entry.buffer != result.second.buffer)
            KORVA_FREE(kMemSubstance, entry.buffer);
        entry = result.second;
    }
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    // An alignment of 0 is raised to 1. Running out of memory is logged and handed to the kit as
    // null.
    void* block = malloc_internal(size, (int)std::max<size_t>(alignment, 1), kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void SubstanceSystem::OnFree(void* block)
{
    KORVA_FREE(kMemSubstance, block);
}

void SubstanceSystem::OnInputImageLock(SubstanceHandle*, size_t, unsigned int inputIndex, SubstanceTextureInput_**, const SubstanceTextureInput_* preferred)
{
    Substance* current = GetSubstanceSystem().m_CurrentSubstance;
    if (current != nullptr && preferred != nullptr)
        current->material->ApplyTextureInput((int)inputIndex, *preferred);
}

void SubstanceSystem::OnInputImageUnlock(SubstanceHandle*, size_t, unsigned int, SubstanceTextureInput_*)
{
}

void SubstanceSystem::OnOutOfMemory(SubstanceHandle*, int)
{
    Substance* current = GetSubstanceSystem().m_CurrentSubstance;
    // Each call moves the working budget up one size, for example from 0 (128 MiB) to 1 (256 MiB).
    // Size 3 is the last, so there the callback leaves the budget alone.
    if (current != nullptr && current->material->GetProceduralMemoryWorkBudget() != 3)
        GetSubstanceSystem().ApplyMemoryBudget(current->material, true, true);
}

void SubstanceSystem::OnOutputCompleted(SubstanceHandle* handle, unsigned int outputIndex, size_t)
{
    SubstanceSystem& system = GetSubstanceSystem();
    Substance* current = system.m_CurrentSubstance;
    SubstanceOutputDesc_ desc;
    if (current == nullptr || substanceHandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    std::map<uint32_t, ProceduralTexture*>::iterator found = system.m_OutputMap.find(desc.outputId);
    // An output whose id the current generation did not register is skipped, and no buffer is
    // fetched for it.
    if (found == system.m_OutputMap.end())
        return;
    SubstanceTexture_& entry = current->results[found->second];
    // An output generated twice in one run keeps the later pixels.
    if (entry.buffer != nullptr)
        KORVA_FREE(kMemSubstance, entry.buffer);
    // Reset before the fetch, so the entry does not keep the pointer just freed; FreeResults would
    // otherwise free it a second time if the fetch fails.
    entry = SubstanceTexture_();
    if (substanceHandleGetOutputs(current->material->GetSubstanceHandle(), kSubstancePushOutputs, found->second->GetSubstanceShuffledUID(), 1, &entry) != 0)
        ErrorStringObject("Failed to retrieve substance texture data", current->material);
}
