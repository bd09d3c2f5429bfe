// Tests of the wind zone's script API as scripts use it: the registration table in order, every
// member reaching the zone (a mode of 2 makes it spherical), a destroyed zone, and a call from
// another thread.
#include "bindings/Terrain/WindZoneBindings.h"

#include <string>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Terrain/WindZone.h"
#include "bindings/BindingTestEnvironment.h"

namespace
{
const char* const kWindZoneMembers[] = {
    "get_mode", "set_mode", "get_radius", "set_radius", "get_windMain", "set_windMain", "get_windTurbulence", "set_windTurbulence",
    "get_windPulseMagnitude", "set_windPulseMagnitude", "get_windPulseFrequency", "set_windPulseFrequency",
};

class WindZoneBindings : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The terrain module's internal-call hook registers the table in a player.
        ExportWindZoneBindings();
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        m_Made.clear();
        WindManager::GetInstance().GetList().clear();
    }

    WindZone* MakeZone()
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        gameObject->Reset();
        gameObject->SetName("wind");
        m_Made.push_back(gameObject);
        Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        WindZone* zone = static_cast<WindZone*>(Object::Produce(kWindZoneClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        zone->Reset();
        gameObject->AddComponentInternal(zone);
        gameObject->Activate();
        return zone;
    }

    static MonoObject* WrapperOf(Object* object) { return Scripting::ScriptingWrapperFor(object); }

    static std::string Call(const char* method, std::vector<void*> arguments)
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("TerrainBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "TerrainBindingScripts", "WindZoneCases") : nullptr;
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallScriptCase(klass, "WindZoneCases", method, std::move(arguments))));
    }

    std::vector<Object*> m_Made;
};
}

TEST_F(WindZoneBindings, TheTwelveCallsRegisterInTableOrderEachWithItsMembersFunction)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    ASSERT_EQ(GetWindZoneInternalCalls(&names, &functions), 12u);
    MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass("WindZone", "KorvaEngine");
    ASSERT_NE(klass, nullptr);
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.WindZone::") + kWindZoneMembers[i]) << "row " << i;
        const int arguments = std::string(kWindZoneMembers[i]).compare(0, 4, "get_") == 0 ? 0 : 1;
        MonoMethod* method = mono_class_get_method_from_name(klass, kWindZoneMembers[i], arguments);
        ASSERT_NE(method, nullptr) << kWindZoneMembers[i];
        EXPECT_EQ(mono_lookup_internal_call(method), functions[i]) << kWindZoneMembers[i];
    }
}

TEST_F(WindZoneBindings, EveryMemberReachesTheZoneAndMode2MakesItSpherical)
{
    WindZone* zone = MakeZone();
    EXPECT_EQ(Call("Members", { WrapperOf(zone) }), "mode=Directional;radius=20;mode=2;radius=-3.5;main=2.25;turbulence=0.5;magnitude=0;frequency=4");
    EXPECT_EQ(zone->m_Mode, 2);
    EXPECT_EQ(zone->m_Radius, -3.5f);
    EXPECT_EQ(zone->m_WindPulseFrequency, 4.0f);

    // Spherical now: a box beyond the radius gets nothing, where a directional zone blows everywhere.
    zone->m_Radius = 5.0f;
    const Vector4f far = zone->ComputeWindForce(AABB(Vector3f(100.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0.0f);
    EXPECT_EQ(far.w, 0.0f);
    const Vector4f near = zone->ComputeWindForce(AABB(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0.0f);
    EXPECT_GT(near.x, 0.0f) << "outward from the zone";
}

TEST_F(WindZoneBindings, ADestroyedZoneRaisesANullReference)
{
    WindZone* zone = MakeZone();
    MonoObject* wrapper = WrapperOf(zone);
    DestroyObjectHighLevel(zone);
    EXPECT_EQ(Call("Destroyed", { wrapper }), "System.NullReferenceException()");
}

TEST_F(WindZoneBindings, ACallFromAnotherThreadRaisesWithTheMembersName)
{
    WindZone* zone = MakeZone();
    LogRecorder log;
    const std::string message = std::string("get_mode") + kMainThreadOnlyExplanation;
    EXPECT_EQ(Call("ModeFromOtherThread", { WrapperOf(zone) }), "System.ArgumentException(" + message + ")");
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().text, message + "\n");
}
