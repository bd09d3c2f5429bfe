// Tests of the enabled-flag animation binding of script components: which curve attributes it
// binds, the threshold at which a curve value enables the behaviour (running its life cycle),
// and its registration with the generic binding cache.
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Mono/MonoBehaviourLifecycleTestFixture.h"

using namespace KorvaEngine::Animation;

namespace
{
using LifeCycleTest::Calls;

// Fetches the binding from the global cache on each use, so every test exercises the registered
// object and not one it built itself.
class ScriptEnabledBinding : public LifeCycleTest::Fixture
{
protected:
    const IAnimationBinding& Binding()
    {
        const IAnimationBinding* binding = GetGenericAnimationBindingCache().GetIAnimationBinding(MonoBehaviourPropertyBinding::kCustomBindingType);
        EXPECT_NE(nullptr, binding);
        return *binding;
    }
};

TEST_F(ScriptEnabledBinding, IsRegisteredForScriptComponents)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    EXPECT_EQ(MonoBehaviourPropertyBinding::kCustomBindingType, cache.GetCustomBindingTypeForClass(kMonoBehaviourClassID));
    // Looking up by the literal number and by the class must give one and the same object, which
    // pins the number as well as the name of the constant.
    EXPECT_EQ(cache.GetIAnimationBinding(24), cache.GetIAnimationBindingForClass(kMonoBehaviourClassID));
}

TEST_F(ScriptEnabledBinding, BindsExactlyTheEnabledFlagOnFloatCurves)
{
    struct Row
    {
        const char* attribute;
        bool pptrCurve;
        bool bound;
    };
    // One exact match, then the same name on a reference curve, one letter too many, one too few
    // and a different case, so neither a prefix match nor a caseless one would pass.
    const Row rows[] = {
        { "m_Enabled", false, true },
        { "m_Enabled", true, false },
        { "m_EnabledX", false, false },
        { "m_Enable", false, false },
        { "m_enabled", false, false },
        { "", false, false },
    };
    for (const Row& row : rows)
    {
        GenericBinding binding;
        // A marker that must survive both accepted and refused attributes.
        binding.attribute = 77;
        EXPECT_EQ(row.bound, Binding().GenerateBinding(KorvaStr(row.attribute), row.pptrCurve, binding)) << row.attribute << " " << row.pptrCurve;
        EXPECT_EQ(77u, binding.attribute) << "nothing is written into the binding";
    }
}

TEST_F(ScriptEnabledBinding, CurveValuesAwayFromZeroEnableTheBehaviour)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder");
    BoundCurve bound;
    EXPECT_EQ(kMessageParamBool, Binding().BindValue(behaviour, GenericBinding(), bound));
    bound.targetObject = &behaviour;
    // Drops the calls recorded while loading, so the comparison at the end sees only what the
    // curve values caused.
    Take();
    struct Row
    {
        float value;
        bool enabled;
    };
    // The behaviour starts enabled and the expected states alternate, so each of the six values
    // flips it once. The threshold lies between 0.0005 and 0.002 in magnitude, and the sign does
    // not matter.
    const Row rows[] = { { 0.0005f, false }, { 0.002f, true }, { 0.0f, false }, { -0.002f, true }, { -0.0005f, false }, { 1.0f, true } };
    for (const Row& row : rows)
    {
        Binding().SetFloatValue(bound, row.value);
        EXPECT_EQ(row.enabled, behaviour.GetEnabled()) << row.value;
        EXPECT_EQ(row.enabled ? 1.0f : 0.0f, Binding().GetFloatValue(bound)) << row.value;
    }
    // Each change ran the life cycle; repeating a state changed nothing.
    EXPECT_EQ((Calls { "A.OnDisable", "A.OnEnable", "A.OnDisable", "A.OnEnable", "A.OnDisable", "A.OnEnable" }), Take());
}

TEST_F(ScriptEnabledBinding, ObjectReferenceValuesAreIgnored)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder");
    BoundCurve bound;
    bound.targetObject = &behaviour;
    // A valid instance ID is passed, so it is the kind of value that is ignored and not a bad ID.
    Binding().SetPPtrValue(bound, behaviour.GetInstanceID());
    EXPECT_EQ(0, Binding().GetPPtrValue(bound));
    EXPECT_TRUE(behaviour.GetEnabled());
}
}
