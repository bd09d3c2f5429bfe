// BuiltinResourceManager: the engine's own assets in "Resources/korva default resources", found by
// (file name, class). A fixed table binds each pair to the object's path ID in that file; the
// instance IDs are reserved when the table is filled, and each object loads on its first request.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

class Object;

// The persistent-manager path of the built-in resource file; start-up maps it to the real file.
extern const char* const kResourcePath;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int classID;
        int pathID;
        int instanceID;

        // By name (bytes as unsigned values), then by class ID.
        bool operator<(const Resource& other) const;
        bool operator==(const Resource& other) const;
    };

    static void StaticInitialize();
    static void StaticDestroy();
    static void InitializeAllResources();
    static bool AreResourcesInitialized();

    void InitializeResources();
    void RegisterResource(int pathID, const char* name, const char* className);
    void RegisterShader(int pathID, const char* name);
    int RegisterResourceInternal(int pathID, const char* name, const char* className);

    // The object of the (name, class) row, loaded when needed; null when there is no such row
    // (the class must be the registered one) or, logged, when its object cannot be loaded.
    Object* GetResource(int classID, const std::string& name);
    void GetAllResources(dynamic_array<Object*>& resources);
    void DestroyAllResources();

    const std::vector<Resource, stl_allocator<Resource, kMemResourceId> >& GetResources() const { return m_Resources; }

private:
    std::vector<Resource, stl_allocator<Resource, kMemResourceId> > m_Resources;
    std::string m_ResourcePath;
    bool m_AllowLookups = false;
};

// Null outside StaticInitialize .. StaticDestroy.
BuiltinResourceManager& GetBuiltinResourceManager();
BuiltinResourceManager* GetBuiltinResourceManagerPtr();
