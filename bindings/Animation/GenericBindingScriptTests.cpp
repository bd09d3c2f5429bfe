// The generic binding cache on a C# script component ("AnimationEventScripts"' Animated): script
// fields bound inside the script instance, values written through them, the enabled flag served
// by its handler, and the script tables rebuilt after a domain reload.
#include "bindings/BindingTestEnvironment.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/kinetra/generic/crc32.h"

using namespace KorvaEngine::Animation;

namespace
{
// The hashes themselves are checked against zlib by the Animation tests.
uint32_t Hash(const char* text)
{
    // Bindings hold their path and attribute as CRC32 values, so the tests must hash names to
    // describe a binding by hand.
    return kinetra::processCRC32(text);
}

MonoClass* AnimatedClass()
{
    return MonoTestEnvironment::TestClass(MonoTestEnvironment::TestImage("AnimationEventScripts.dll"), "AnimationEventScripts", "Animated");
}

// Gives each test an active game object with a transform and one Animated script component. SetUp
// records what it makes in m_Made and TearDown destroys it, so the three plain pointers own
// nothing and are valid only during the test.
class GenericBindingScript : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown, which then destroys whatever had been recorded so far.
        ASSERT_NE(AnimatedClass(), nullptr);
        m_GameObject = &MakeActiveTestGameObject("Animated", m_Made);
        m_Transform = m_GameObject->GetComponentT<Transform>();
        m_Behaviour = static_cast<MonoBehaviour*>(AddTestScriptComponent(*m_GameObject, AnimatedClass(), "Animated", m_Made));
        ASSERT_NE(m_Behaviour, nullptr);
    }

    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

    // Builds the binding by hand and leaves customType at its default. That is why "m_Enabled" is
    // looked up as an ordinary script field in the first test, while CreateGenericBinding in the
    // second test gives it a custom type.
    GenericBinding ScriptBinding(const char* attribute) const
    {
        GenericBinding binding;
        binding.path = Hash("Animated");
        binding.attribute = Hash(attribute);
        binding.classID = kMonoBehaviourClassID;
        binding.script = m_Behaviour->GetScript().GetInstanceID();
        return binding;
    }

    Korva::GameObject* m_GameObject = nullptr;
    Transform* m_Transform = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    std::vector<Object*> m_Made;
};

TEST_F(GenericBindingScript, ScriptFieldsBindInsideTheScriptInstance)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    MonoObject* instance = m_Behaviour->GetInstance();
    ASSERT_NE(instance, nullptr);
    // Mono's field offsets for a class count bytes from the start of the object, header included,
    // so the instance address as a char pointer is the right base for the comparison below.
    const char* begin = reinterpret_cast<const char*>(instance);
    const struct
    {
        const char* attribute;
        int result;
        int32_t bindType;
    } rows[] = {
        { "amount", kMessageParamFloat, kBindTypeFloat },
        { "flag", kMessageParamBool, kBindTypeBool },
        // Neither a float nor a boolean.
        { "count", -1, kBindTypeUnbound },
        { "missing", -1, kBindTypeUnbound },
        // The behaviour's own field lies outside the script instance.
        { "m_Enabled", -1, kBindTypeUnbound },
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        // The second pass runs on tables rebuilt after a domain reload.
        if (pass == 1)
            GenericAnimationBindingCache::DidReloadDomain();
        for (const auto& row : rows)
        {
            BoundCurve curve;
            // A value no row expects. It shows that BindGeneric writes bindType itself, also for
            // the rows that fail with -1.
            curve.bindType = 99;
            EXPECT_EQ(cache.BindGeneric(ScriptBinding(row.attribute), *m_Transform, curve), row.result) << row.attribute;
            EXPECT_EQ(curve.bindType, row.bindType) << row.attribute;
            // Rows that do not bind have no target to compare, and "missing" has no field whose
            // offset could be asked for.
            if (row.result == -1)
                continue;
            MonoClassField* field = mono_class_get_field_from_name(AnimatedClass(), row.attribute);
            EXPECT_EQ(curve.targetPtr, begin + mono_field_get_offset(field)) << row.attribute;
            EXPECT_EQ(curve.targetObject, m_Behaviour) << row.attribute;
            // A script field is written directly in memory, so the behaviour has to be told
            // afterwards; the handler test below expects the opposite.
            EXPECT_TRUE(ShouldAwakeGeneric(curve)) << row.attribute;
        }
    }

    // Bound anew because the curves of the loop are gone; these come from the tables rebuilt in
    // the second pass.
    BoundCurve amount, flag;
    ASSERT_NE(cache.BindGeneric(ScriptBinding("amount"), *m_Transform, amount), -1);
    ASSERT_NE(cache.BindGeneric(ScriptBinding("flag"), *m_Transform, flag), -1);
    SetBoundCurveFloatValue(amount, 0.75f);
    // A small positive number must already count as true, and the field must then hold exactly 1.
    SetBoundCurveFloatValue(flag, 0.0011f);
    float amountValue = 0.0f;
    MonoBoolean flagValue = 0;
    // Reads the fields through Mono rather than through the curve, so a wrong target address
    // cannot hide behind a matching read. The receiving variable must have the field's own size,
    // hence MonoBoolean for the flag.
    mono_field_get_value(instance, mono_class_get_field_from_name(AnimatedClass(), "amount"), &amountValue);
    mono_field_get_value(instance, mono_class_get_field_from_name(AnimatedClass(), "flag"), &flagValue);
    EXPECT_FLOAT_EQ(amountValue, 0.75f);
    EXPECT_EQ(flagValue, 1);
    // Exact comparison works because 0.75 has an exact binary form.
    EXPECT_EQ(GetBoundCurveFloatValue(amount), 0.75f);
    // No expectation follows: the call merely has to complete on a live behaviour.
    BoundCurveValueAwakeGeneric(*m_Behaviour);
}

TEST_F(GenericBindingScript, TheEnabledFlagGoesThroughItsHandler)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    GenericBinding binding;
    // Starts from names instead of hashes, so the cache itself chooses the custom type for
    // "m_Enabled".
    cache.CreateGenericBinding("Animated", kMonoBehaviourClassID, m_Behaviour->GetScript(), "m_Enabled", false, binding);
    EXPECT_EQ(binding.customType, 24);
    EXPECT_EQ(binding.script, m_Behaviour->GetScript().GetInstanceID());
    BoundCurve curve;
    ASSERT_EQ(cache.BindGeneric(binding, *m_Transform, curve), kMessageParamBool);
    // The binding's custom type is carried over as the curve's bind type, which later routes reads
    // and writes to the handler.
    EXPECT_EQ(curve.bindType, 24);
    EXPECT_EQ(curve.targetObject, m_Behaviour);
    // The handler changes the flag on the behaviour itself, so no separate awake step is asked
    // for, unlike with script fields.
    EXPECT_FALSE(ShouldAwakeGeneric(curve));
    SetBoundCurveFloatValue(curve, 0.0f);
    EXPECT_FALSE(m_Behaviour->GetEnabled());
    EXPECT_EQ(GetBoundCurveFloatValue(curve), 0.0f);
    SetBoundCurveFloatValue(curve, 1.0f);
    EXPECT_TRUE(m_Behaviour->GetEnabled());
}
}

// Bindings name a script, so of several script components on one object the first running that
// script's class, or a class derived from it, is the one bound.
TEST(ComponentWithScript, PicksTheFirstScriptComponentOfTheScriptsClassOrADerivedOne)
{
    ASSERT_NE(AnimatedClass(), nullptr);
    MonoImage* image = mono_class_get_image(AnimatedClass());
    MonoClass* listenerClass = mono_class_from_name(image, "AnimationEventScripts", "Listener");
    MonoClass* childClass = mono_class_from_name(image, "AnimationEventScripts", "AnimatedChild");
    ASSERT_NE(listenerClass, nullptr);
    ASSERT_NE(childClass, nullptr);

    std::vector<Object*> made;
    Korva::GameObject* gameObject = &MakeActiveTestGameObject(nullptr, made);
    Transform* transform = gameObject->GetComponentT<Transform>();
    // The order of these three calls is the point of the test. The unrelated Listener comes first,
    // so taking the first script component blindly would fail, and AnimatedChild comes before
    // Animated, so insisting on the exact class would fail too.
    MonoBehaviour* listener = static_cast<MonoBehaviour*>(AddTestScriptComponent(*gameObject, listenerClass, "Listener", made));
    MonoBehaviour* child = static_cast<MonoBehaviour*>(AddTestScriptComponent(*gameObject, childClass, "AnimatedChild", made));
    MonoBehaviour* animated = static_cast<MonoBehaviour*>(AddTestScriptComponent(*gameObject, AnimatedClass(), "Animated", made));
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(animated, nullptr);

    // The derived class comes before the base class's own component.
    EXPECT_EQ(GetComponentWithScript(*gameObject, kMonoBehaviourClassID, static_cast<MonoScript*>(animated->GetScript())), child);
    // Asking for the derived script finds the derived component; the Animated one would not do,
    // since a base class does not satisfy a request for its child.
    EXPECT_EQ(GetComponentWithScript(*gameObject, kMonoBehaviourClassID, static_cast<MonoScript*>(child->GetScript())), child);
    EXPECT_EQ(GetComponentWithScript(*gameObject, kMonoBehaviourClassID, static_cast<MonoScript*>(listener->GetScript())), listener);
    // Without a script there is nothing to match, so no script component is picked, although three
    // are present.
    EXPECT_EQ(GetComponentWithScript(*gameObject, kMonoBehaviourClassID, nullptr), nullptr);
    // Any other class ignores the script.
    EXPECT_EQ(GetComponentWithScript(*gameObject, kTransformClassID, static_cast<MonoScript*>(animated->GetScript())), transform);

    for (Object* object : made)
        DestroySingleObject(object);
}
