// Tests of the 2D collision messages reaching C# scripts ("Physics2DBindingScripts"): a handler
// taking Collision2D reads the pair from its own side, one without the parameter still runs, a
// trigger handler gets the other collider, and the script records have the layouts the engine
// writes.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "bindings/Physics2D/Physics2DBindingTestFixture.h"
#include "bindings/Physics2D/Collision2DBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
std::string TakeCollisionLog()
{
    MonoObject* lines = CallScriptCase(Physics2DScriptClass("CollisionLog"), "CollisionLog", "Take", {});
    return lines != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(lines)) : std::string();
}

class Collision2DBindings : public Physics2DBindingFixture
{
protected:
    void SetUp() override
    {
        Physics2DBindingFixture::SetUp();
        TakeCollisionLog();
    }

    // A script component added as a game adds it.
    void AddScript(Korva::GameObject& gameObject, const char* className)
    {
        AddTestScriptComponent(gameObject, Physics2DScriptClass(className), className, m_Made);
    }

    // A static floor box, and a box on a rigid body resting within the floor's skin.
    void MakePair(bool trigger)
    {
        Korva::GameObject& floor = MakeGameObject("Floor");
        m_Floor = Add<BoxCollider2D>(floor, kBoxCollider2DClassID);
        m_Floor->SetIsTrigger(trigger);
        Korva::GameObject& mover = MakeGameObject("Mover", Vector3f(0.0f, 1.01f, 0.0f));
        m_Body = Add<Rigidbody2D>(mover, kRigidbody2DClassID);
        m_Body->SetGravityScale(0.0f);
        m_Mover = Add<BoxCollider2D>(mover, kBoxCollider2DClassID);
    }

    BoxCollider2D* m_Floor = nullptr;
    BoxCollider2D* m_Mover = nullptr;
    Rigidbody2D* m_Body = nullptr;
};
}

TEST_F(Collision2DBindings, EachScriptReadsTheCollisionFromItsOwnSideWithItsContacts)
{
    MakePair(false);
    AddScript(*m_Floor->GetGameObjectPtr(), "CollisionRecorder");
    AddScript(*m_Mover->GetGameObjectPtr(), "CollisionRecorder");
    AddScript(*m_Mover->GetGameObjectPtr(), "BareCollisionRecorder");
    m_Body->SetVelocity(Vector2f(0.0f, -1.0f));

    GetPhysics2DManager()->FixedUpdate();
    // The floor is static: its side sees the mover's body, the mover's side sees none. Each sees
    // the normal from the other toward itself and its own velocity relative to the other.
    EXPECT_EQ(TakeCollisionLog(),
        "Floor enter: rigidbody=Mover collider=Mover gameObject=Mover relativeVelocity=(0.0,1.0) contacts=2"
        " [point=(-0.5,0.5) normal=(0.0,-1.0) collider=Mover other=Floor] [point=(0.5,0.5) normal=(0.0,-1.0) collider=Mover other=Floor]\n"
        "Mover enter without parameter\n"
        "Mover enter: rigidbody=null collider=Floor gameObject=Floor relativeVelocity=(0.0,-1.0) contacts=2"
        " [point=(-0.5,0.5) normal=(0.0,1.0) collider=Floor other=Mover] [point=(0.5,0.5) normal=(0.0,1.0) collider=Floor other=Mover]");
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_EQ(TakeCollisionLog(), "Floor stay: collider=Mover\nMover stay: collider=Floor");
}

TEST_F(Collision2DBindings, ATriggerScriptGetsTheOtherCollider)
{
    MakePair(true);
    AddScript(*m_Floor->GetGameObjectPtr(), "TriggerRecorder");
    AddScript(*m_Mover->GetGameObjectPtr(), "TriggerRecorder");
    AddScript(*m_Mover->GetGameObjectPtr(), "CollisionRecorder");
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_EQ(TakeCollisionLog(), "Floor trigger enter: other=Mover\nMover trigger enter: other=Floor");
}

TEST_F(Collision2DBindings, TheScriptRecordsHaveTheLayoutsTheEngineWrites)
{
    const CommonScriptingClasses& common = BindingTestEnvironment::Manager().GetCommonClasses();
    ASSERT_NE(common.contactPoint2D, nullptr);
    ASSERT_NE(common.collision2D, nullptr);
    EXPECT_EQ(mono_class_array_element_size(common.contactPoint2D), 32);
    const int header = (int)sizeof(MonoObject);
    const struct
    {
        MonoClass* klass;
        const char* field;
        int offset;
    } rows[] = {
        { common.contactPoint2D, "m_Point", 0 },
        { common.contactPoint2D, "m_Normal", 8 },
        { common.contactPoint2D, "m_Collider", 16 },
        { common.contactPoint2D, "m_OtherCollider", 24 },
        { common.collision2D, "m_Rigidbody", 0 },
        { common.collision2D, "m_Collider", 8 },
        { common.collision2D, "m_Contacts", 16 },
        { common.collision2D, "m_RelativeVelocity", 24 },
    };
    for (const auto& row : rows)
    {
        MonoClassField* field = mono_class_get_field_from_name(row.klass, row.field);
        ASSERT_NE(field, nullptr) << row.field;
        EXPECT_EQ((int)mono_field_get_offset(field) - header, row.offset) << mono_class_get_name(row.klass) << "." << row.field;
    }

    // A record with points beyond the two a manifold holds gives no more than two.
    Collision2D record {};
    record.pointCount = 7;
    MonoObject* collision = Collision2DToScripting(record);
    ASSERT_NE(collision, nullptr);
    MonoArray* contacts = nullptr;
    mono_field_get_value(collision, mono_class_get_field_from_name(common.collision2D, "m_Contacts"), &contacts);
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(mono_array_length(contacts), 2u);
}
