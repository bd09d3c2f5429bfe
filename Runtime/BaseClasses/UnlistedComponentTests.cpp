// Stored links that the object at the other end does not return, read from a file as a level
// (a whole batch) or as a reference or a resource load reads an object (alone): a component
// whose game object does not list it, a game object's entry whose component names another game
// object or none, a transform whose father does not list it. Each is dropped with one line.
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
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class UnlistedComponent : public ObjectRegistryFixture
{
protected:
    std::string FilePath(const char* name) const { return testing::TempDir() + "UnlistedComponentTests_" + name + "_" + std::to_string(getpid()) + ".assets"; }

    // Reads the objects of the file's path IDs 1 to count as a level does (in a block of instance
    // IDs that the file no longer maps once they are woken), or leaves them to be read alone on
    // first use.
    void Load(const KorvaStr& path, bool alone, int count)
    {
        m_Path = path;
        m_LevelIDs.clear();
        if (alone)
            return;
        std::vector<int32_t> pathIDs;
        for (int32_t pathID = 1; pathID <= count; ++pathID)
            pathIDs.push_back(pathID);
        m_LevelIDs.assign(pathIDs.size(), 0);
        PersistentManager& manager = GetPersistentManager();
        ASSERT_EQ(manager.LoadFileCompletelyThreaded(path, pathIDs.data(), m_LevelIDs.data(), count, true, nullptr), 0);
        manager.IntegrateAllThreadedObjects();
    }

    template<class T>
    T* Loaded(int pathID)
    {
        if (!m_LevelIDs.empty())
            return dynamic_instanceID_cast<T*>(m_LevelIDs[(size_t)pathID - 1]);
        return dynamic_instanceID_cast<T*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(m_Path, pathID));
    }

    KorvaStr m_Path;
    std::vector<int32_t> m_LevelIDs;
};

Object* Make(int classID)
{
    return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

Korva::GameObject* MakeGameObject(const char* name)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Make(kGameObjectClassID));
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}
}

TEST_F(UnlistedComponent, AComponentItsGameObjectDoesNotListIsDroppedAtLoad)
{
    // The game object is written listing its Transform alone; the second Transform names it.
    Korva::GameObject* gameObject = MakeGameObject("Owner");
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
    const std::string file = FilePath("unlisted");
    const KorvaStr path(file.c_str());
    ASSERT_TRUE(builder.WriteToFile(file));

    TestLogCapture log;
    Load(path, false, 3);
    EXPECT_EQ(log.Count("Transform 'Owner': m_GameObject names the game object 'Owner', which does not list the component; the component is dropped"), 1);
    Korva::GameObject* loaded = Loaded<Korva::GameObject>(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetComponentCount(), 1);
    EXPECT_EQ(Loaded<Transform>(3), nullptr);
    // Destroying the game object leaves nothing that names it.
    DestroyObjectHighLevel(loaded, true);
    GetPersistentManager().UnloadStream(path);
    remove(file.c_str());
}

// A lists its Transform and the Transform at path ID 3, whose own game object is B (which lists
// it too), none, or one the file does not hold.
TEST_F(UnlistedComponent, AnEntryWhoseComponentNamesAnotherGameObjectOrNoneIsDroppedFromTheList)
{
    enum Owner { kOtherGameObject, kNoGameObject, kMissingGameObject };
    struct Case
    {
        const char* name;
        Owner owner;
        bool alone;
        const char* line;
    };
    const Case cases[] = {
        { "another game object, in a level", kOtherGameObject, false, "m_Component[1] names a Transform whose m_GameObject is the game object 'B'" },
        { "another game object, read alone", kOtherGameObject, true, "m_Component[1] names a Transform whose m_GameObject is the game object 'B'" },
        { "none, in a level", kNoGameObject, false, "m_Component[1] names a Transform whose m_GameObject names no game object" },
        { "none, read alone", kNoGameObject, true, "m_Component[1] names a Transform whose m_GameObject names no game object" },
        { "a missing one, in a level", kMissingGameObject, false, "m_Component[1] names a Transform whose m_GameObject names no game object" },
        { "a missing one, read alone", kMissingGameObject, true, "m_Component[1] names a Transform whose m_GameObject names no game object" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Korva::GameObject* a = MakeGameObject("A");
        Korva::GameObject* b = MakeGameObject("B");
        Korva::GameObject* unwritten = MakeGameObject("Unwritten");
        Transform* ownTransform = static_cast<Transform*>(Make(kTransformClassID));
        Transform* shared = static_cast<Transform*>(Make(kTransformClassID));
        Transform* bTransform = static_cast<Transform*>(Make(kTransformClassID));
        DataFileBuilder builder;
        builder.MapInstanceID(a->GetInstanceID(), 0, 1);
        builder.MapInstanceID(ownTransform->GetInstanceID(), 0, 2);
        builder.MapInstanceID(shared->GetInstanceID(), 0, 3);
        builder.MapInstanceID(b->GetInstanceID(), 0, 4);
        builder.MapInstanceID(bTransform->GetInstanceID(), 0, 5);
        builder.MapInstanceID(unwritten->GetInstanceID(), 0, 99);
        a->AddComponentInternal(ownTransform);
        a->AddComponentInternal(shared);
        builder.AddObject(1, *a);
        builder.AddObject(2, *ownTransform);
        b->AddComponentInternal(bTransform);
        if (c.owner == kOtherGameObject)
            b->AddComponentInternal(shared);
        else if (c.owner == kNoGameObject)
            Korva::GameObject::RemoveComponentFromGameObjectInternal(*shared);
        else
            unwritten->AddComponentInternal(shared);
        builder.AddObject(3, *shared);
        builder.AddObject(4, *b);
        builder.AddObject(5, *bTransform);
        // The written objects name each other as the file does: each goes on its own.
        for (Korva::GameObject* gameObject : { a, b, unwritten })
            gameObject->GetComponentContainerInternal().clear();
        for (Object* object : std::initializer_list<Object*> { ownTransform, shared, bTransform, a, b, unwritten })
            DestroySingleObject(object);
        const std::string file = FilePath("entry");
        const KorvaStr path(file.c_str());
        ASSERT_TRUE(builder.WriteToFile(file));

        TestLogCapture log;
        Load(path, c.alone, 5);
        Korva::GameObject* loaded = Loaded<Korva::GameObject>(1);
        ASSERT_NE(loaded, nullptr);
        // A lone read resolves the list as the game object wakes.
        EXPECT_EQ(loaded->GetComponentCount(), 1);
        EXPECT_EQ(loaded->GetComponentPtrAtIndex(0), Loaded<Transform>(2));
        // Only an object read alone still has its file; a level's names the level as it wakes.
        EXPECT_EQ(log.Count(((c.alone ? file : std::string()) + ": GameObject 'A': " + c.line + "; the entry is dropped.").c_str()), 1) << log.Text();
        Korva::GameObject* owner = Loaded<Korva::GameObject>(4);
        ASSERT_NE(owner, nullptr);
        if (c.owner == kOtherGameObject)
        {
            EXPECT_EQ(owner->GetComponentCount(), 2);
            EXPECT_EQ(owner->GetComponentPtrAtIndex(1), Loaded<Transform>(3));
        }
        // Nothing is left that names a freed object: each game object frees its own list.
        DestroyObjectHighLevel(loaded, true);
        DestroyObjectHighLevel(owner, true);
        if (c.owner != kOtherGameObject)
            DestroyObjectHighLevel(Loaded<Transform>(3), true);
        GetPersistentManager().UnloadStream(path);
        remove(file.c_str());
    }
}

// Root R lists S, whose father it is; C names R as its father too, but R does not list it.
TEST_F(UnlistedComponent, AFatherThatDoesNotListItsChildIsDropped)
{
    for (bool alone : { false, true })
    {
        SCOPED_TRACE(alone ? "read alone" : "in a level");
        DataFileBuilder builder;
        std::vector<Korva::GameObject*> gameObjects;
        std::vector<Transform*> transforms;
        for (const char* name : { "R", "S", "C" })
        {
            gameObjects.push_back(MakeGameObject(name));
            transforms.push_back(static_cast<Transform*>(Make(kTransformClassID)));
            transforms.back()->Reset();
            gameObjects.back()->AddComponentInternal(transforms.back());
            builder.MapInstanceID(gameObjects.back()->GetInstanceID(), 0, (int)(2 * gameObjects.size() - 1));
            builder.MapInstanceID(transforms.back()->GetInstanceID(), 0, (int)(2 * gameObjects.size()));
        }
        ASSERT_TRUE(transforms[1]->SetParent(transforms[0]));
        ASSERT_TRUE(transforms[2]->SetParent(transforms[0]));
        for (size_t i = 0; i < 3; ++i)
            builder.AddObject((int64_t)(2 * i + 1), *gameObjects[i]);
        builder.AddObject(4, *transforms[1]);
        builder.AddObject(6, *transforms[2]);
        ASSERT_TRUE(transforms[2]->SetParent(nullptr));
        builder.AddObject(2, *transforms[0]);
        // R's hierarchy holds S.
        DestroyObjectHighLevel(gameObjects[0], true);
        DestroyObjectHighLevel(gameObjects[2], true);
        const std::string file = FilePath("father");
        const KorvaStr path(file.c_str());
        ASSERT_TRUE(builder.WriteToFile(file));

        TestLogCapture log;
        Load(path, alone, 6);
        Transform* root = Loaded<Transform>(2);
        Transform* child = Loaded<Transform>(6);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_EQ(Loaded<Transform>(4)->GetParent(), root);
        ASSERT_EQ(root->GetChildrenCount(), 1);
        EXPECT_EQ(root->GetChild(0), Loaded<Transform>(4));
        EXPECT_EQ(log.Count(((alone ? file : std::string()) + ": Transform 'C': m_Father names the transform 'R', which does not list it; the transform has no father.").c_str()), 1)
            << log.Text();
        // The father goes first: the child must not be left naming it.
        DestroyObjectHighLevel(Loaded<Korva::GameObject>(1), true);
        DestroyObjectHighLevel(Loaded<Korva::GameObject>(5), true);
        GetPersistentManager().UnloadStream(path);
        remove(file.c_str());
    }
}
