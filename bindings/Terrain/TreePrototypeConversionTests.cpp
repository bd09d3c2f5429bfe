// The conversion of tree prototypes between scripts and the tree database: the prefab by its
// wrapper, null and objects of other classes as none, and back to the same wrapper.
#include "Runtime/Terrain/TreeDatabase.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/BindingTestEnvironment.h"

TEST(TreePrototypeConversion, ThePrefabCrossesByItsWrapperAndAnythingElseIsNone)
{
    Korva::GameObject* prefab = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    prefab->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    transform->Reset();
    prefab->AddComponentInternal(transform);

    struct Row
    {
        const char* name;
        ScriptingObjectPtr wrapper;
        int expectedID;
    };
    const Row rows[] = {
        { "a game object", Scripting::ScriptingWrapperFor(prefab), prefab->GetInstanceID() },
        { "null", nullptr, 0 },
        { "a component", Scripting::ScriptingWrapperFor(transform), 0 },
    };
    for (const Row& row : rows)
    {
        TreePrototype native;
        native.prefab = PPtr<Korva::GameObject>(prefab);
        TreePrototypeToCpp(MonoTreePrototype { row.wrapper, 0.75f }, native);
        EXPECT_EQ(native.prefab.GetInstanceID(), row.expectedID) << row.name;
        EXPECT_EQ(native.bendFactor, 0.75f) << row.name;
    }

    TreePrototype native;
    native.prefab = PPtr<Korva::GameObject>(prefab);
    native.bendFactor = 2.0f;
    MonoTreePrototype script { nullptr, 0.0f };
    TreePrototypeToMono(native, script);
    EXPECT_EQ(script.prefab, Scripting::ScriptingWrapperFor(prefab));
    EXPECT_EQ(script.bendFactor, 2.0f);
    native.prefab = PPtr<Korva::GameObject>();
    TreePrototypeToMono(native, script);
    EXPECT_EQ(script.prefab, nullptr);

    DestroyObjectHighLevel(prefab);
}
