// ResourceManager's registration, its path lookups and the recursive dependency preloading.
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Folds only the ASCII letters A to Z, byte by byte and without regard to locale, so the bytes of
// other UTF-8 characters pass unchanged: "Textures/Hero" becomes "textures/hero".
KorvaStr LowerCasePath(const std::string& path)
{
    KorvaStr lowered(path.c_str(), path.size());
    for (char& c : lowered)
    {
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + ('a' - 'A'));
    }
    return lowered;
}

// Compares an entry with a bare ID, which lets std::lower_bound search the table without building
// a Dependency. It must agree with the order that SortDependencies and AddDependency keep.
bool DependencyBefore(const ResourceManager::Dependency& dependency, int instanceID)
{
    return dependency.m_Object.GetInstanceID() < instanceID;
}

typedef std::set<int, std::less<int>, stl_allocator<int, kMemTempAllocId> > VisitedSet;
}

// The object's own class is tested before its components, so asking for the base Object class with
// a game object gives the game object and not a component.
Object* ResourceClassFilter::Select(Object& object) const
{
    if (IsDerivedFrom(object.GetClassID(), m_ClassID))
        return &object;
    if (object.GetClassID() == kGameObjectClassID)
        return static_cast<Korva::GameObject&>(object).QueryComponentImplementation(m_ClassID);
    return nullptr;
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void ResourceManager::SortDependencies()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), [](const Dependency& a, const Dependency& b) { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

void ResourceManager::AddDependency(const Dependency& dependency)
{
    const int id = dependency.m_Object.GetInstanceID();
    // The search needs a table that is already sorted. An entry with an ID already present goes
    // after its equals: adding 20 to 10, 20, 30 inserts at index 2, and lookups still find the
    // older 20.
    DependencyContainer::iterator position = std::upper_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id, [](int value, const Dependency& entry) { return value < entry.m_Object.GetInstanceID(); });
    m_DependentAssets.insert(position, dependency);
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(LowerCasePath(path));
}

ResourceManager::Range ResourceManager::GetAll() const
{
    return Range(m_Container.begin(), m_Container.end());
}

void ResourceManager::ClearDependencyInfo()
{
    // Swapping with an empty temporary gives the storage back, where clear() would keep the
    // capacity.
    DependencyContainer().swap(m_DependentAssets);
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    // The recursion kept on a stack of its own (the depth follows the data alone): each
    // dependency is loaded and then descended into before the next one of its entry.
    struct Frame
    {
        const Dependency* entry;
        size_t next;
    };
    VisitedSet visited;
    dynamic_array<Frame> frames(kMemTempAlloc);
    auto enter = [&](int id)
    {
        if (visited.count(id) != 0)
            return;
        DependencyContainer::const_iterator found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id, &DependencyBefore);
        // lower_bound stops at the first ID that is not smaller, which may be another object's:
        // with entries 10 and 30, a search for 20 lands on 30 and is rejected here.
        if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != id)
            return;
        // Marked on entry and not on completion, so a cycle that comes back to an ID still on the
        // stack ends here.
        visited.insert(id);
        // The frame points into m_DependentAssets, so the table must not change while the walk
        // runs.
        frames.push_back(Frame { &*found, 0 });
    };
    enter(instanceID);
    while (!frames.empty())
    {
        Frame& frame = frames.back();
        if (frame.next >= frame.entry->m_Dependencies.size())
        {
            frames.pop_back();
            continue;
        }
        // next advances before enter is called, because enter may push a frame and move the
        // array's storage; the frame reference is not used after that call.
        const int dependency = frame.entry->m_Dependencies[frame.next++].GetInstanceID();
        // Only positive IDs that are not yet in memory are read. The outcome is not checked, so an
        // ID that gives no object is passed over and the walk goes on.
        if (dependency > 0 && Object::IDToPointerNoThreadCheck(dependency) == nullptr)
            ReadObjectFromPersistentManager(dependency);
        enter(dependency);
    }
}

Object* ResourceManager::ResolveWithDependencies(PPtr<Object> reference)
{
    Object* object = Object::IDToPointer(reference.GetInstanceID());
    if (object == nullptr)
        return nullptr;
    PreloadDependencies(object->GetInstanceID());
    return object;
}

Object* ResourceManager::Load(const std::string& path, const ResourceTypeFilter& filter)
{
    const Range range = GetPathRange(path);
    for (Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        // Dependencies are loaded before the filter is asked, so an entry the filter turns down
        // has still been loaded with everything it needs.
        Object* object = ResolveWithDependencies(entry->second);
        if (object == nullptr)
            continue;
        if (Object* selected = filter.Select(*object))
            return selected;
    }
    return nullptr;
}

void ResourceManager::LoadAll(const std::string& path, const ResourceTypeFilter& filter, dynamic_array<Object*>& results)
{
    const KorvaStr lowered = LowerCasePath(path);
    const std::string prefix(lowered.c_str(), lowered.size());
    // Walks the whole map, testing each path against the folder, and appends to results without
    // clearing what the caller already has there.
    for (Container::const_iterator entry = m_Container.begin(); entry != m_Container.end(); ++entry)
    {
        if (!StartsWithPath(std::string(entry->first.c_str(), entry->first.size()), prefix))
            continue;
        Object* object = ResolveWithDependencies(entry->second);
        if (object == nullptr)
            continue;
        if (Object* selected = filter.Select(*object))
            results.push_back(selected);
    }
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

ResourceManager& GetResourceManager()
{
    // Dereferences without a test, so the manager must already exist; GetResourceManagerPtr hands
    // back the pointer itself.
    return *GetResourceManagerPtr();
}

IMPLEMENT_CLASS(ResourceManager)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

IMPLEMENT_REGISTER_CLASS(ResourceManager, nullptr, nullptr, nullptr)
