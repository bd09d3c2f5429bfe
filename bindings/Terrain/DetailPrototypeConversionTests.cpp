// The conversion of detail prototypes between scripts and the detail database: each object by
// its wrapper when it is of the field's class, none otherwise, and back to the same wrappers.
#include "Runtime/Terrain/DetailDatabase.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/BindingTestEnvironment.h"

TEST(DetailPrototypeConversion, ObjectsCrossByTheirWrappersOnlyWhenOfTheFieldsClass)
{
    Korva::GameObject* prefab = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    prefab->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    transform->Reset();
    prefab->AddComponentInternal(transform);
    ScriptingObjectPtr prefabWrapper = Scripting::ScriptingWrapperFor(prefab);

    struct Row
    {
        const char* name;
        ScriptingObjectPtr prototype, texture;
        int expectedPrototype;
    };
    const Row rows[] = {
        { "a game object", prefabWrapper, nullptr, prefab->GetInstanceID() },
        { "null", nullptr, nullptr, 0 },
        { "a component as the prototype", Scripting::ScriptingWrapperFor(transform), nullptr, 0 },
        { "a game object as the texture", nullptr, prefabWrapper, 0 },
    };
    for (const Row& row : rows)
    {
        DetailPrototype native;
        native.prototype = PPtr<Korva::GameObject>(prefab);
        native.lightmapFactor = 0.5f;
        MonoDetailPrototype script {};
        script.prototype = row.prototype;
        script.prototypeTexture = row.texture;
        script.noiseSpread = 3.0f;
        script.renderMode = kDetailRenderBillboard;
        DetailPrototypeToCpp(script, native);
        EXPECT_EQ(native.prototype.GetInstanceID(), row.expectedPrototype) << row.name;
        EXPECT_EQ(native.prototypeTexture.GetInstanceID(), 0) << row.name;
        EXPECT_EQ(native.noiseSpread, 3.0f) << row.name;
        EXPECT_EQ(native.renderMode, (int)kDetailRenderBillboard) << row.name;
        // Scripts have no lightmap factor: the target's stays.
        EXPECT_EQ(native.lightmapFactor, 0.5f) << row.name;
    }

    DetailPrototype native;
    native.prototype = PPtr<Korva::GameObject>(prefab);
    native.usePrototypeMesh = 1;
    MonoDetailPrototype script {};
    DetailPrototypeToMono(native, script);
    EXPECT_EQ(script.prototype, prefabWrapper);
    EXPECT_EQ(script.prototypeTexture, nullptr);
    EXPECT_EQ(script.usePrototypeMesh, 1);
    EXPECT_EQ(script.maxHeight, 2.0f);

    DestroyObjectHighLevel(prefab);
}
