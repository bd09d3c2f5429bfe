// A loaded component whose game object does not list it: the game object destroys its own
// components without it, so it is dropped before anything wakes.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
class UnlistedComponent : public ObjectRegistryFixture
{
};

Object* Make(int classID)
{
    return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}
}

TEST_F(UnlistedComponent, AComponentItsGameObjectDoesNotListIsDroppedAtLoad)
{
    // The game object is written listing its Transform alone; the second Transform names it.
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Make(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName("Owner");
    Transform* transform = static_cast<Transform*>(Make(kTransformClassID));
    Transform* stray = static_cast<Transform*>(Make(kTransformClassID));
    gameObject->AddComponentInternal(transform);
    DataFileBuilder builder;
    builder.MapInstanceID(gameObject->GetInstanceID(), 0, 1);
    builder.MapInstanceID(transform->GetInstanceID(), 0, 2);
    builder.MapInstanceID(stray->GetInstanceID(), 0, 3);
    builder.AddObject(1, *gameObject);
    builder.AddObject(2, *transform);
    gameObject->AddComponentInternal(stray);
    builder.AddObject(3, *stray);
    DestroyObjectHighLevel(gameObject, true);
    const std::string file = testing::TempDir() + "UnlistedComponentTests_" + std::to_string(getpid()) + ".assets";
    const KorvaStr path(file.c_str());
    ASSERT_TRUE(builder.WriteToFile(file));

    PersistentManager& manager = GetPersistentManager();
    TestLogCapture log;
    ASSERT_EQ(manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr), 0);
    manager.IntegrateAllThreadedObjects();
    EXPECT_EQ(log.Count("Transform 'Owner': m_GameObject names the game object 'Owner', which does not list the component; the component is dropped"), 1);
    Korva::GameObject* loaded = dynamic_instanceID_cast<Korva::GameObject*>(manager.GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetComponentCount(), 1);
    // Destroying the game object leaves nothing that names it.
    DestroyObjectHighLevel(loaded, true);
    manager.UnloadStream(path);
    remove(file.c_str());
}
