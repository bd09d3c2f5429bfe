// Tests of the KorvaEngine.Resources internal calls as scripts call them, over a resource
// manager filled in the test.
#include "bindings/BindingTestEnvironment.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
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
    player.AddComponentInternal(&transform);
    manager.AddResource("texts/greeting", PPtr<Object>(&greeting));
    manager.AddResource("texts/farewell", PPtr<Object>(&farewell));
    manager.AddResource("prefabs/player", PPtr<Object>(&player));

    EXPECT_EQ("byPath=Greeting;byType=Greeting;generic=Greeting;otherType=null;componentOfGameObject=Player;componentClass=Transform;"
              "missing=null;folder=Object[Farewell,Greeting];folderTyped=TextAsset[];everything=Transform[Player];notAFolderPrefix=Object[];"
              "nullType=System.ArgumentException(Type can not be null.)",
        CallBindingCaseText("ResourcesCases", "ByPathAndType"));

    SetManagerPtrInContext(ManagerContext::kResourceManager, saved);
    DestroySingleObject(&manager);
    DestroyObjectHighLevel(&player, true);
    DestroySingleObject(&greeting);
    DestroySingleObject(&farewell);
}
