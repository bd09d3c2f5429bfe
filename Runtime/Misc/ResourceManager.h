// ResourceManager: the global manager (class ID 147, manager slot 12) that lists the assets a game
// can load by path at run time: lower-case paths to objects, and for each object the objects to
// load with it. It is read from "mainData" and only read afterwards.
#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Serialize/SerializeUtility.h"

// Chooses what a resource load gives for one listed object: the object itself, one of its
// components, or null when it does not fit the requested type.
class ResourceTypeFilter
{
public:
    virtual ~ResourceTypeFilter() {}
    virtual Object* Select(Object& object) const = 0;
};

// The native form of the type test: the object when its class derives from the class ID, else,
// for a game object, its first component that does.
class ResourceClassFilter : public ResourceTypeFilter
{
public:
    explicit ResourceClassFilter(int classID) : m_ClassID(classID) {}
    Object* Select(Object& object) const override;

private:
    int m_ClassID;
};

class ResourceManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct Dependency
    {
        DECLARE_SERIALIZE(ResourceManager_Dependency)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        PPtr<Object> m_Object;
        std::vector<PPtr<Object>, stl_allocator<PPtr<Object>, kMemResourceId> > m_Dependencies;
    };

    typedef std::multimap<KorvaStr, PPtr<Object>, std::less<KorvaStr>, stl_allocator<std::pair<const KorvaStr, PPtr<Object> >, kMemResourceId> > Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<Dependency, stl_allocator<Dependency, kMemResourceId> > DependencyContainer;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The entries of the path after lower-casing A to Z; the stored path must match it exactly.
    Range GetPathRange(const std::string& path) const;
    Range GetAll() const;
    // Loads the recorded dependencies of the object, recursively; cycles end at visited IDs.
    void PreloadDependencies(int instanceID);
    void ClearDependencyInfo();

    // The first listed object of the path that the filter accepts, with its dependencies loaded.
    Object* Load(const std::string& path, const ResourceTypeFilter& filter);
    // Every listed object at or below the folder path that the filter accepts, in path order.
    void LoadAll(const std::string& path, const ResourceTypeFilter& filter, dynamic_array<Object*>& results);

    // Filling in code (the data-folder builder and tests); the stored form is filled by reading.
    void AddResource(const std::string& path, PPtr<Object> object) { m_Container.insert(std::make_pair(KorvaStr(path.c_str()), object)); }
    // Kept in the table's order (by the object's instance ID), as a read leaves it.
    void AddDependency(const Dependency& dependency);
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependencies();
    // Resolves the entry's object and loads its dependencies; null when it gives no object.
    Object* ResolveWithDependencies(PPtr<Object> reference);

    DependencyContainer m_DependentAssets;
    Container m_Container;
};

ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
        SortDependencies();
}
