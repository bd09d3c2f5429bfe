// The built-in resource table, its one sort and the lookups.
#include "Runtime/Misc/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Keeps a table that maps a resource's name and class to an instance ID, and fetches the object
// only when it is asked for. StaticInitialize must create the manager first;
// InitializeAllResources then registers the rows and sorts them once. GetResource relies on that
// order for its binary search, and GetAllResources goes through it for each row.
// DestroyAllResources destroys the objects and empties the table, while StaticDestroy deletes the
// manager itself.
const char* const kResourcePath = "Library/korva default resources";

namespace
{
BuiltinResourceManager* gBuiltinResourceManager = nullptr;
// Turns true only once the table is filled and sorted, unlike m_AllowLookups, which is set before
// the first row is added.
bool gResourcesInitialized = false;

RegisterRuntimeInitializeAndCleanup gBuiltinResourceManagerRegistration(&BuiltinResourceManager::StaticInitialize, &BuiltinResourceManager::StaticDestroy);

// Engine code asks for these while the table may still be empty (during start-up).
bool IsAllowedBeforeTable(const std::string& name)
{
    // Passing here only skips the gate in GetResource; the name is still searched for and gives
    // null when the table has no such row.
    return name == "Internal-Halo.shader" || name == "Internal-GUITexture.shader" || name == "Normal-Diffuse.shader";
}

struct RangeRow
{
    int firstPathID;
    const char* className;
    const char* const* names;
    int count;
};

// The position in the list decides the path ID: "New-Cylinder.fbx" gets 10206, "Quad.fbx" 10210
// and "pyramid.fbx" 10213. Inserting or reordering names would shift the IDs of those behind.
const char* const kMeshesNew[] = { "New-Cylinder.fbx", "New-Sphere.fbx", "New-Capsule.fbx", "New-Plane.fbx", "Quad.fbx", "icosphere.fbx", "icosahedron.fbx", "pyramid.fbx" };
// Numbered by position as well, from 11001 for "box.png" to 11026 for the last. Lookups compare
// names byte for byte, so callers must use exactly these spellings.
const char* const kGameSkinTextures[] = {
    "GameSkin/box.png", "GameSkin/button active.png", "GameSkin/button hover.png", "GameSkin/button on hover.png",
    "GameSkin/button on.png", "GameSkin/button.png", "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png", "GameSkin/horizontalslider.png", "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png", "GameSkin/toggle.png", "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png", "GameSkin/verticalslider.png", "GameSkin/window on.png",
    "GameSkin/window.png", "GameSkin/textfield.png", "GameSkin/textfield on.png", "GameSkin/textfield hover.png"
};
}

// The class breaks ties because one name can serve several classes. Path and instance IDs take no
// part, which lets GetResource search with a key that leaves them 0.
bool BuiltinResourceManager::Resource::operator<(const Resource& other) const
{
    const int byName = strcmp(name, other.name);
    if (byName != 0)
        return byName < 0;
    return classID < other.classID;
}

bool BuiltinResourceManager::Resource::operator==(const Resource& other) const
{
    // Must use the same two fields as operator<, or the check after the binary search would
    // disagree with the order.
    return classID == other.classID && strcmp(name, other.name) == 0;
}

void BuiltinResourceManager::StaticInitialize()
{
    // A repeated call keeps the existing manager, though the flag below is reset either way.
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = KORVA_NEW(BuiltinResourceManager, kMemResource)();
    gResourcesInitialized = false;
}

void BuiltinResourceManager::StaticDestroy()
{
    gResourcesInitialized = false;
    if (gBuiltinResourceManager != nullptr)
        KORVA_DELETE(gBuiltinResourceManager, kMemResource);
}

void BuiltinResourceManager::InitializeAllResources()
{
    // Rows are appended without clearing old ones, so this should run once per table; a second run
    // without DestroyAllResources between would double each row.
    GetBuiltinResourceManager().InitializeResources();
    gResourcesInitialized = true;
}

bool BuiltinResourceManager::AreResourcesInitialized()
{
    return gResourcesInitialized;
}

int BuiltinResourceManager::RegisterResourceInternal(int pathID, const char* name, const char* className)
{
    Resource resource;
    // Stores the pointer, not a copy, so the name must outlive the table; string literals and the
    // static lists above do.
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.pathID = pathID;
    // Needs m_ResourcePath to be set already. No object is fetched here; the ID is kept for
    // GetResource to resolve later.
    resource.instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourcePath.c_str(), pathID);
    m_Resources.push_back(resource);
    return resource.instanceID;
}

void BuiltinResourceManager::RegisterResource(int pathID, const char* name, const char* className)
{
    RegisterResourceInternal(pathID, name, className);
}

void BuiltinResourceManager::RegisterShader(int pathID, const char* name)
{
    RegisterResource(pathID, name, "Shader");
}

void BuiltinResourceManager::InitializeResources()
{
    // Has to come before the first registration, which uses the path to obtain its instance ID.
    m_ResourcePath = kResourcePath;
    m_AllowLookups = true;

    RegisterShader(60, "Shadow-ScreenBlur.shader");
    RegisterShader(61, "Camera-DepthTexture.shader");
    RegisterShader(62, "Camera-DepthNormalTexture.shader");
    RegisterShader(63, "Internal-PrePassLighting.shader");
    RegisterShader(64, "Internal-PrePassCollectShadows.shader");
    RegisterShader(65, "Internal-CombineDepthNormals.shader");
    RegisterShader(66, "Internal-BlitCopy.shader");
    RegisterShader(67, "Shadow-ScreenBlurRotated.shader");
    RegisterShader(68, "Internal-Clear.shader");
    RegisterShader(102, "Internal-Flare.shader");
    RegisterShader(105, "Internal-Halo.shader");
    RegisterResource(10001, "Soft.psd", "Texture2D");
    RegisterShader(9000, "Internal-GUITextureClip.shader");
    RegisterShader(9001, "Internal-GUITextureClipText.shader");
    RegisterShader(9002, "Internal-GUITexture.shader");
    RegisterShader(9003, "Internal-GUITextureBlit.shader");
    // "Arial.ttf" is registered three times, as Material, Font and Texture2D, and only the class
    // asked for picks the row.
    RegisterResource(10100, "Arial.ttf", "Material");
    RegisterShader(10101, "Font.shader");
    RegisterResource(10102, "Arial.ttf", "Font");
    RegisterResource(10103, "Arial.ttf", "Texture2D");
    RegisterResource(10202, "Cube.fbx", "Mesh");
    // The count comes from the array, so a mesh appended there is registered without a change
    // here.
    for (int i = 0; i < (int)(sizeof(kMeshesNew) / sizeof(kMeshesNew[0])); ++i)
        RegisterResource(10206 + i, kMeshesNew[i], "Mesh");
    RegisterResource(10200, "Sphere.fbx", "Mesh");
    RegisterResource(10203, "Cylinder.fbx", "Mesh");
    RegisterResource(10204, "Plane.fbx", "Mesh");
    RegisterResource(10205, "Capsule.fbx", "Mesh");
    RegisterResource(10401, "EscToExit_back.png", "Texture2D");
    RegisterResource(10402, "EscToExit_text.png", "Texture2D");
    RegisterResource(10411, "WarningSign.psd", "Texture2D");
    RegisterShader(10753, "Sprites-Default.shader");
    RegisterResource(10754, "Sprites-Default.mat", "Material");
    RegisterResource(11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour");
    for (int i = 0; i < (int)(sizeof(kGameSkinTextures) / sizeof(kGameSkinTextures[0])); ++i)
        RegisterResource(11001 + i, kGameSkinTextures[i], "Texture2D");
    RegisterResource(11998, "DeveloperConsole", "MonoScript");
    RegisterResource(11999, "UserAuthorizationDialog", "MonoScript");
    RegisterResource(12000, "Terrain", "MonoScript");
    RegisterResource(12001, "GUISkin", "MonoScript");

    // Rows may be registered in any order because of this sort, but one added afterwards would
    // break the binary search.
    std::sort(m_Resources.begin(), m_Resources.end());
}

// Null has two meanings: silently, that the gate is closed or no row has this name and class; with
// a logged error, that the row exists but its object could not be had.
Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    if (!m_AllowLookups && !IsAllowedBeforeTable(name))
        return nullptr;
    Resource key;
    // Borrows the caller's characters, which is enough as the key does not outlive this call.
    key.name = name.c_str();
    key.classID = classID;
    key.pathID = 0;
    key.instanceID = 0;
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key);
    // lower_bound gives the first row not below the key, which may be a neighbour: "Arial.ttf"
    // with an unregistered class can land on another row. The class must equal the registered one;
    // a base class finds nothing.
    if (found == m_Resources.end() || !(*found == key))
        return nullptr;
    if (found->instanceID != 0)
    {
        Object* object = Object::IDToPointer(found->instanceID);
        // The object's own class may be derived from the one asked for. A null object, a wrong
        // class and an instance ID of 0 all end in the error below.
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), classID))
            return object;
    }
    ErrorString(("The resource " + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

void BuiltinResourceManager::GetAllResources(dynamic_array<Object*>& resources)
{
    for (size_t i = 0; i < m_Resources.size(); ++i)
        resources.push_back(GetResource(m_Resources[i].classID, m_Resources[i].name));
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (size_t i = 0; i < m_Resources.size(); ++i)
    {
        // Rows for which no object is returned are skipped.
        Object* object = Object::IDToPointerNoThreadCheck(m_Resources[i].instanceID);
        if (object != nullptr)
            DestroySingleObject(object);
    }
    // Cleared only after the loop, which needs the instance IDs. Later lookups find no row and
    // return null without an error until the table is filled again.
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Dereferences without a check, so it may be called only while the manager exists;
    // GetBuiltinResourceManagerPtr gives null before StaticInitialize.
    return *gBuiltinResourceManager;
}

BuiltinResourceManager* GetBuiltinResourceManagerPtr()
{
    return gBuiltinResourceManager;
}
