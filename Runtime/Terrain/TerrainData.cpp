// TerrainData: the wake-ups of its databases in order, its users and what they hear, the terrain
// manager its class installs, and the word to the game objects of its colliders when it goes.
#include "Runtime/Terrain/TerrainData.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Ties the heightmap and the splat, tree and detail databases into one asset, and decides when
// each is brought up to date. An asset read on the loading thread wakes in two steps:
// AwakeFromLoadThreaded does the heavy computing, then AwakeFromLoad checks the arrays, wakes the
// databases and finishes what was prepared; otherwise AwakeFromLoad does that work itself. Changes
// go out as messages to the game objects in m_Users, a set of instance IDs walked by ForEachUser.
// The destructor uses the same path and then reaches the remaining colliders.
PROFILER_INFORMATION(gTerrainDataAwakeFromLoad, "TerrainData.AwakeFromLoad", kProfilerLoading);

// The databases receive this object while it is still being built, so their constructors may keep
// the reference but must not use a database declared later. The tree database is complete when the
// detail database takes it.
TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_SplatDatabase(this)
    , m_TreeDatabase(*this)
    , m_DetailDatabase(this, m_TreeDatabase)
    , m_Heightmap(*this)
{
}

TerrainData* TerrainData::CreateFromCode(ScriptingObjectPtr wrapper)
{
    const MemLabelId label(kMemBaseObjectId);
    // The new object stays the current allocation root until pop_allocation_root below, so memory
    // its databases allocate during the reset and wake-up is charged to it.
    TerrainData* data = KORVA_NEW_AS_ROOT_NO_POP(TerrainData, label)(label, kCreateOnMainThread);
    if (data == nullptr)
        return nullptr;
    Object::AllocateAndAssignInstanceID(data);
    data->Reset();
    // The smallest resolution there is: 33 x 33.
    data->m_Heightmap.SetResolution(0);
    // The script object is connected before the wake-up, so anything that runs in AwakeFromLoad
    // finds the two already bound.
    if (wrapper != nullptr)
        Scripting::ConnectScriptingWrapperToObject(wrapper, data);
    data->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    pop_allocation_root();
    return data;
}

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // False holds the result back from the device; AwakeFromLoad sends it later through
    // UploadBasemap.
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.GenerateTextureAtlasThreaded();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    PROFILER_AUTO(gTerrainDataAwakeFromLoad, this);
    Super::AwakeFromLoad(mode);
    // Nothing below may read past an array the file got wrong.
    m_Heightmap.ResetIfMalformed();
    // A true result means the details were thrown away. The wake-up carries on with an empty
    // detail database, so the rest of the terrain still loads.
    if (m_DetailDatabase.ClearIfMalformed())
        ErrorStringObject(Format("The detail patches of terrain data '%s' do not match their stored layout; the terrain data has no details.", GetName()), this);

    // Tells whether the threaded step has run, which decides below between finishing its results
    // and computing them here.
    const bool readOnLoadingThread = (mode & kAwakeLoadedOnLoadingThread) != 0;
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    if (readOnLoadingThread)
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
    // The tree prototypes' refresh tells the users 8, and so does the wake-up itself.
    m_TreeDatabase.RefreshPrototypes();
    UpdateUsers(kPrototypesChanged);
    m_Heightmap.AwakeFromLoad();
    // After the threaded step the base map is already computed and needs just the upload; in other
    // modes it is computed here if it is dirty.
    if (readOnLoadingThread)
        m_SplatDatabase.UploadBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

TerrainData::~TerrainData()
{
    // The users hear that it goes while everything is intact; so does every collider on the
    // height field whose game object is no user.
    UpdateUsers(kTerrainDataDestroyed);
    // A copy, because a collider may take itself off the heightmap's list while it handles the
    // message.
    const std::vector<TerrainCollider*> colliders = m_Heightmap.GetColliders();
    for (TerrainCollider* collider : colliders)
    {
        MessageData data = MessageData::Int(kTerrainDataDestroyed);
        Korva::GameObject* gameObject = collider->GetGameObjectPtr();
        // Game objects in m_Users were told by UpdateUsers above; this check keeps them from
        // hearing the same destruction twice. A collider without a game object has nobody to tell.
        if (gameObject != nullptr && m_Users.count(gameObject->GetInstanceID()) == 0)
            gameObject->SendMessageAny(kTerrainChanged, data);
    }
}

void TerrainData::ExtractPreloadShaders(std::vector<PPtr<Object> >& shaders)
{
    static const char* const kShaders[] = {"Hidden/TerrainEngine/BillboardTree", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
        "Hidden/TerrainEngine/Details/Vertexlit", "Hidden/TerrainEngine/Details/WavingDoublePass",
        "Hidden/Nature/Tree Soft Occlusion Leaves Rendertex", "Hidden/Nature/Tree Soft Occlusion Bark Rendertex",
        "Hidden/TerrainEngine/Details/Vertexlit", "Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
        "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"};
    ScriptMapper* mapper = GetScriptMapperPtr();
    for (const char* name : kShaders)
    {
        Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr(name)) : nullptr;
        // A name that is not found still adds an entry, with ID 0, so the list grows by ten
        // whatever is registered, even without a mapper. One name is listed twice and adds two
        // entries.
        shaders.push_back(PPtr<Object>(shader != nullptr ? shader->GetInstanceID() : 0));
    }
    for (const PPtr<Object>& shader : shaders)
    {
        if (shader.GetInstanceID() == 0 || !IsObjectAvailable(shader.GetInstanceID()))
            ErrorString("Terrain preloaded shaders could not be found");
    }
}

// Users form a set, so adding one twice leaves one entry, and a single RemoveUser takes it out
// again.
void TerrainData::AddUser(Korva::GameObject* user)
{
    m_Users.insert(user != nullptr ? user->GetInstanceID() : 0);
}

void TerrainData::RemoveUser(Korva::GameObject* user)
{
    m_Users.erase(user != nullptr ? user->GetInstanceID() : 0);
}

bool TerrainData::HasUser(Korva::GameObject* user) const
{
    return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0;
}

namespace
{
// Each ID is resolved just before its message goes out, so a user destroyed by an earlier receiver
// is skipped. One that merely leaves during the walk still hears this message, and one that joins
// does not.
template<class Send>
void ForEachUser(const std::set<int>& users, Send send)
{
    // A user may leave while it hears the message: walk a copy.
    const std::vector<int> ids(users.begin(), users.end());
    for (int id : ids)
    {
        if (id == 0)
            continue;
        if (Korva::GameObject* gameObject = PPtr<Korva::GameObject>(id))
            send(*gameObject);
    }
}
}

void TerrainData::UpdateUsers(ChangedFlags flag)
{
    ForEachUser(m_Users, [flag](Korva::GameObject& user) {
        MessageData data = MessageData::Int((int)flag);
        user.SendMessageAny(kTerrainChanged, data);
    });
}

// The index is passed on and not stored here, so a user added later does not learn of it from this
// call.
void TerrainData::SetLightmapIndexOnUsers(int lightmapIndex)
{
    ForEachUser(m_Users, [lightmapIndex](Korva::GameObject& user) {
        MessageData data = MessageData::Int(lightmapIndex);
        user.SendMessageAny(kSetLightmapIndex, data);
    });
}

// The terrain manager lives exactly as long as the class is registered.
void TerrainData::InitializeClass()
{
    TerrainManager::InitializeClass();
}

void TerrainData::CleanupClass()
{
    TerrainManager::CleanupClass();
}

IMPLEMENT_CLASS(TerrainData)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

IMPLEMENT_REGISTER_CLASS(TerrainData, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass)
