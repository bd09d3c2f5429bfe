// Tests of the KorvaEngine.Resources internal calls as scripts call them, over a resource
// manager filled in the test and the built-in resource table: loads by path and type, folders,
// every object of a type, the built-in resources, and unloading.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

#include <string>
#include <vector>

namespace
{
// Checks the internal calls end to end: a test puts engine objects in place, runs a named script
// case, and compares the text it returns, or the state the engine is left in, with what is
// expected. The manager context is shared, so a test that needs its own resource manager saves the
// current one, installs a new one, and restores the old one before destroying its own. Produce
// leaves destruction to its caller, while the fixture's Make also records the object for TearDown.
// The class ID must fit T, because the cast is unchecked.
template<class T>
T& Produce(int classID, const char* name)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    object->SetName(name);
    return *object;
}
}

TEST(ResourcesBindings, LoadsByPathAndTypeAndWholeFolders)
{
    Object* saved = GetManagerPtrFromContext(ManagerContext::kResourceManager);
    ResourceManager& manager = *static_cast<ResourceManager*>(CreateGameManager(kResourceManagerClassID));
    SetManagerPtrInContext(ManagerContext::kResourceManager, &manager);

    TextAsset& greeting = Produce<TextAsset>(kTextAssetClassID, "Greeting");
    TextAsset& farewell = Produce<TextAsset>(kTextAssetClassID, "Farewell");
    Korva::GameObject& player = Produce<Korva::GameObject>(kGameObjectClassID, "Player");
    Transform& transform = Produce<Transform>(kTransformClassID, "");
    // From here the transform belongs to the player's components, so destroying the player at the
    // end takes it along.
    player.AddComponentInternal(&transform);
    manager.AddResource("texts/greeting", PPtr<Object>(&greeting));
    manager.AddResource("texts/farewell", PPtr<Object>(&farewell));
    manager.AddResource("prefabs/player", PPtr<Object>(&player));

    // Loading prefabs/player as a Transform gives the component, which reads its game object's
    // name, Player. The folder lists Farewell before Greeting although it was added second.
    EXPECT_EQ("byPath=Greeting;byType=Greeting;generic=Greeting;otherType=null;componentOfGameObject=Player;componentClass=Transform;"
              "missing=null;folder=Object[Farewell,Greeting];folderTyped=TextAsset[];everything=Transform[Player];notAFolderPrefix=Object[];"
              "nullType=System.ArgumentException(Type can not be null.)",
        CallBindingCaseText("ResourcesCases", "ByPathAndType"));

    // The old manager goes back first, so the context never points at a destroyed one.
    SetManagerPtrInContext(ManagerContext::kResourceManager, saved);
    DestroySingleObject(&manager);
    DestroyObjectHighLevel(&player, true);
    DestroySingleObject(&greeting);
    DestroySingleObject(&farewell);
}

namespace
{
// Gives each test an empty resource manager of its own and cleans up the objects made through
// Make, whether or not the test has already destroyed them.
class ResourcesBindingsWithManager : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Manager = static_cast<ResourceManager*>(CreateGameManager(kResourceManagerClassID));
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Manager);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Saved);
        DestroySingleObject(m_Manager);
        // Walks instance IDs and not pointers: an asset freed during the test, as by the
        // unused-asset unload, looks up as null here, where a kept pointer would dangle.
        for (int instanceID : m_Made)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object, true);
        }
    }

    // Use this for objects that nothing else destroys. Objects that a test destroys itself, or
    // attaches to a recorded game object, can come from Produce directly.
    template<class T>
    T& Make(int classID, const char* name)
    {
        T& object = Produce<T>(classID, name);
        m_Made.push_back(object.GetInstanceID());
        return object;
    }

    // Lists the object under a path; an object made but not listed stays unknown to the manager.
    void List(const char* path, Object& object) { m_Manager->AddResource(path, PPtr<Object>(&object)); }

    ResourceManager* m_Manager = nullptr;
    Object* m_Saved = nullptr;
    std::vector<int> m_Made;
};
}

TEST_F(ResourcesBindingsWithManager, GameObjectsWithoutTheComponentAndFoldersAsWholePathComponents)
{
    Korva::GameObject& lamp = Make<Korva::GameObject>(kGameObjectClassID, "Lamp");
    // Produce is enough here, because the transform is destroyed with the lamp.
    lamp.AddComponentInternal(&Produce<Transform>(kTransformClassID, ""));
    List("props/lamp", lamp);
    List("tex/a", Make<TextAsset>(kTextAssetClassID, "A"));
    List("tex", Make<TextAsset>(kTextAssetClassID, "Tex"));
    List("texture/a", Make<TextAsset>(kTextAssetClassID, "TextureA"));

    // The folder tex takes in the asset at tex itself and the one at tex/a, but not texture/a,
    // which shares only its first letters. With a slash at the end, the asset at tex drops out
    // too.
    EXPECT_EQ("missingComponent=null;gameObject=Lamp;folder=TextAsset[Tex,A];folderWithSlash=TextAsset[A];everything=TextAsset[Tex,A,TextureA]",
        CallBindingCaseText("ResourcesCases", "GameObjectsAndFolders"));
}

TEST_F(ResourcesBindingsWithManager, EveryObjectOfATypeIncludesHiddenOnesAndUnloadingIgnoresMissingAssets)
{
    Make<TextAsset>(kTextAssetClassID, "ProbeShown");
    // The flag keeps this asset out of the scene search but not out of the search over all
    // objects, which is the difference the expected text shows.
    Make<TextAsset>(kTextAssetClassID, "ProbeHidden").SetHideFlags(4);
    TextAsset& gone = Produce<TextAsset>(kTextAssetClassID, "Gone");
    // The wrapper has to be taken while the object lives; destroying the object afterwards leaves
    // the script holding a wrapper with nothing behind it.
    MonoObject* goneWrapper = Scripting::ScriptingWrapperFor(&gone);
    DestroySingleObject(&gone);

    EXPECT_EQ("all=ProbeHidden,ProbeShown;scene=ProbeShown;atPath=null;unloadNull=no exception;unloadDestroyed=no exception",
        CallBindingCaseText("ResourcesCases", "FindAndUnload", { goneWrapper }));
}

TEST_F(ResourcesBindingsWithManager, UnloadingUnusedAssetsIsAnOperationThatFreesUnreferencedAssets)
{
    // Made but never listed, so the manager holds no reference that would keep it alive. The ID is
    // kept because the object is gone by the last check.
    const int unused = Make<TextAsset>(kTextAssetClassID, "ProbeUnused").GetInstanceID();
    MonoObject* unloading = CallBindingCase("ResourcesCases", "UnloadUnused");
    ASSERT_NE(nullptr, unloading);
    AsyncOperation* operation = ScriptingObjectWithIntPtrField<AsyncOperation>(unloading).GetPtr();
    ASSERT_NE(nullptr, operation);
    // The script call only started the unload; its results can be checked once this wait returns.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(nullptr, Object::IDToPointer(unused));
    ReleasePreloadManager();
}

TEST(ResourcesBindings, BuiltinResourcesAreFoundByTheirOwnClassAndAnEmptyPathRaises)
{
    BuiltinResourceManager::StaticInitialize();
    // Fills the table that the loop below searches.
    BuiltinResourceManager::InitializeAllResources();
    // The row's object made in memory under the instance ID the table reserved for it.
    int softID = 0;
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
    {
        // Name and class are both compared, so a row of another class under the same name isn't
        // taken.
        if (std::string(row.name) == "Soft.psd" && row.classID == kTexture2DClassID)
            softID = row.instanceID;
    }
    // Zero means that no row matched.
    ASSERT_NE(0, softID);
    NamedObject* soft = static_cast<NamedObject*>(Object::Produce(kTexture2DClassID, softID, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    soft->Reset();
    soft->SetName("Soft");

    // The lookup wants the resource's exact class: asking for Soft.psd by a base type gives null,
    // just as another type does.
    EXPECT_EQ("found=Soft;baseType=null;otherType=null;unknownName=null;emptyPath=System.ArgumentException(Invalid path);"
              "nullType=System.NullReferenceException()",
        CallBindingCaseText("ResourcesCases", "Builtin"));

    // The texture goes before the table that reserved its ID.
    DestroySingleObject(soft);
    BuiltinResourceManager::StaticDestroy();
}
