// Tests of the method and type registries over the test assemblies, with counting doubles of the
// factory and the provider to show what is cached.
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/IScriptingTypeProvider.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingMethodFactory_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"

#include <algorithm>
#include <set>

// Runs both registries against the real script classes RegistryBase and RegistryDerived, with
// doubles that count what the registries ask for. The usual pattern is to do a look-up, note a
// counter, repeat the look-up and compare: an unchanged counter means that the cache answered.
// Each fixture test gets new registries and doubles, so nothing cached in one test reaches
// another. The script classes themselves are part of the expectations, down to which class
// declares a method and whether it is static.
KORVA_REGISTER_MONO_TEST_ENVIRONMENT();

namespace
{
// Counts what the registries ask of the runtime.
class CountingMethodFactory : public IScriptingMethodFactory
{
public:
    ScriptingMethodPtr Produce(ScriptingClassPtr klass, const char* name, int searchOptions) override
    {
        ++byNameCalls;
        return m_Real.Produce(klass, name, searchOptions);
    }
    ScriptingMethodPtr Produce(BackendNativeMethod nativeMethod) override
    {
        ++byMethodCalls;
        return m_Real.Produce(nativeMethod);
    }
    void Release(ScriptingMethodPtr method) override
    {
        // Kept only as an address to compare; the object must not be used once the real factory
        // has released it.
        released.insert(method);
        ++releaseCalls;
        m_Real.Release(method);
    }

    // Grows by one for each class the registry asks about, so a single look-up that walks up the
    // bases can add several.
    int byNameCalls = 0;
    int byMethodCalls = 0;
    int releaseCalls = 0;
    // Smaller than releaseCalls if a method were released twice, which is how the invalidation
    // test notices a double release.
    std::set<ScriptingMethodPtr> released;

private:
    ScriptingMethodFactory_Mono m_Real;
};

class CountingTypeProvider : public IScriptingTypeProvider
{
public:
    BackendNativeType NativeTypeFor(const char* namespaze, const char* className) override
    {
        ++nativeTypeCalls;
        return MonoTestEnvironment::Manager().NativeTypeFor(namespaze, className);
    }
    ScriptingTypePtr Provide(BackendNativeType nativeType) override
    {
        ++provideCalls;
        // Hands the runtime type back unchanged, so results compare directly with MonoClass
        // pointers and Release has nothing to free.
        return nativeType;
    }
    void Release(ScriptingTypePtr) override {}

    int nativeTypeCalls = 0;
    int provideCalls = 0;
};

class MethodRegistryTest : public testing::Test
{
protected:
    // The order of these members matters. They are destroyed in reverse, so the registry goes
    // first, while the factory that its destructor calls is still alive.
    CountingMethodFactory factory;
    CountingTypeProvider provider;
    ScriptingTypeRegistry types { &provider };
    ScriptingMethodRegistry registry { &factory, &types };
    MonoClass* base = MonoTestEnvironment::Manager().GetMonoClass("RegistryBase", "GameScripts");
    MonoClass* derived = MonoTestEnvironment::Manager().GetMonoClass("RegistryDerived", "GameScripts");

    void SetUp() override
    {
        // Stops the test here if the script classes weren't loaded, since a fatal failure in SetUp
        // keeps gtest from running the test body.
        ASSERT_NE(nullptr, base);
        ASSERT_NE(nullptr, derived);
    }
};
}

TEST_F(MethodRegistryTest, FindsMethodsByNameAndOptions)
{
    // Asking for both kinds at once finds nothing, because the two flags exclude each other: any
    // method fails one of them.
    const struct { const char* name; const char* method; int options; bool found; } cases[] = {
        { "instance method, any", "InstanceOnly", 0, true },
        { "instance method, instance only", "InstanceOnly", kScriptingMethodInstanceOnly, true },
        { "static method, static only", "StaticOnly", kScriptingMethodStaticOnly, true },
        { "static method, instance only", "StaticOnly", kScriptingMethodInstanceOnly, false },
        { "both kinds asked at once", "InstanceOnly", kScriptingMethodInstanceOnly | kScriptingMethodStaticOnly, false },
        { "parameter, no-arguments only", "WithParameter", kScriptingMethodNoArguments, false },
        { "parameter, any", "WithParameter", 0, true },
        { "unknown name", "NoSuchMethod", 0, false },
    };
    for (const auto& row : cases)
    {
        // All rows share one registry, so later rows meet a filled cache. StaticOnly is already
        // cached when it is asked for as an instance method, and must still be refused.
        ScriptingMethodPtr method = registry.GetMethod(derived, row.method, row.options);
        EXPECT_EQ(row.found, method != nullptr) << row.name;
        if (method != nullptr)
        {
            EXPECT_STREQ(row.method, mono_method_get_name(method->monoMethod)) << row.name;
        }
    }
}

// A miss under one set of options must not hide the method from a look-up with others.
TEST_F(MethodRegistryTest, MissIsCachedOnlyForItsOptions)
{
    // This first miss asks the factory about each class up the chain; the repeated one must not
    // ask at all.
    EXPECT_EQ(nullptr, registry.GetMethod(derived, "InstanceOnly", kScriptingMethodStaticOnly));
    const int askedAfterMiss = factory.byNameCalls;
    EXPECT_EQ(nullptr, registry.GetMethod(derived, "InstanceOnly", kScriptingMethodStaticOnly));
    EXPECT_EQ(askedAfterMiss, factory.byNameCalls);

    // Searches again although a miss for the same name is cached, since that miss was stored with
    // other options.
    ScriptingMethodPtr method = registry.GetMethod(derived, "InstanceOnly", kScriptingMethodInstanceOnly);
    ASSERT_NE(nullptr, method);
    EXPECT_TRUE(method->isInstance);
    EXPECT_EQ(nullptr, method->fastMonoMethod);
    const int askedAfterHit = factory.byNameCalls;
    EXPECT_EQ(method, registry.GetMethod(derived, "InstanceOnly", kScriptingMethodInstanceOnly));
    // Options 0 were never asked before, yet the cached instance method fits them and answers
    // without the factory.
    EXPECT_EQ(method, registry.GetMethod(derived, "InstanceOnly", 0));
    EXPECT_EQ(askedAfterHit, factory.byNameCalls);
}

TEST_F(MethodRegistryTest, OverloadsOfEachKindAreFoundAndCached)
{
    ScriptingMethodPtr instance = registry.GetMethod(derived, "Overloaded", kScriptingMethodInstanceOnly);
    ScriptingMethodPtr statik = registry.GetMethod(derived, "Overloaded", kScriptingMethodStaticOnly);
    ASSERT_NE(nullptr, instance);
    ASSERT_NE(nullptr, statik);
    EXPECT_TRUE(instance->isInstance);
    EXPECT_FALSE(statik->isInstance);
    // Both overloads now sit in one list under one name, and the options pick the right one from
    // it.
    const int asked = factory.byNameCalls;
    EXPECT_EQ(statik, registry.GetMethod(derived, "Overloaded", kScriptingMethodStaticOnly));
    EXPECT_EQ(instance, registry.GetMethod(derived, "Overloaded", kScriptingMethodInstanceOnly));
    EXPECT_EQ(asked, factory.byNameCalls);
}

TEST_F(MethodRegistryTest, BaseClassMethodIsCachedUnderBothClasses)
{
    ScriptingMethodPtr fromDerived = registry.GetMethod(derived, "OnBaseOnly");
    ASSERT_NE(nullptr, fromDerived);
    // The method belongs to the class that declares it, even though it was asked for through the
    // derived class.
    EXPECT_EQ(base, mono_method_get_class(fromDerived->monoMethod));
    const int asked = factory.byNameCalls;
    // The base was filled on the way back from the first look-up, so asking it directly costs no
    // factory call.
    EXPECT_EQ(fromDerived, registry.GetMethod(base, "OnBaseOnly"));
    EXPECT_EQ(asked, factory.byNameCalls);

    const ScriptingMethodRegistry::MethodsByName* byName = registry.FindMethodsByNameFor(derived);
    ASSERT_NE(nullptr, byName);
    ASSERT_EQ(1u, byName->count("OnBaseOnly"));
    EXPECT_EQ(fromDerived, byName->at("OnBaseOnly").front());
    // The search stopped at RegistryBase, so nothing was ever stored for the root object class.
    EXPECT_EQ(nullptr, registry.FindMethodsByNameFor(mono_get_object_class()));

    // Cached under the derived class, the base method still does not answer a look-up that
    // excludes base classes.
    EXPECT_EQ(nullptr, registry.GetMethod(derived, "OnBaseOnly", kScriptingMethodDontSearchBaseClasses));
    // The same option finds the method here, because the base is the class that declares it.
    EXPECT_EQ(fromDerived, registry.GetMethod(base, "OnBaseOnly", kScriptingMethodDontSearchBaseClasses));
}

TEST_F(MethodRegistryTest, LookUpByNamespaceAndClassName)
{
    EXPECT_NE(nullptr, registry.GetMethod("GameScripts", "RegistryDerived", "StaticOnly", kScriptingMethodStaticOnly));
    // The unknown class already fails in the type registry, before the method factory is asked.
    EXPECT_EQ(nullptr, registry.GetMethod("GameScripts", "NoSuchClass", "StaticOnly"));
}

TEST_F(MethodRegistryTest, AllMethodsInListsTheClassBeforeItsBases)
{
    ScriptingMethodRegistry::MethodList own;
    registry.AllMethodsIn(derived, own, kScriptingMethodDontSearchBaseClasses);
    ASSERT_FALSE(own.empty());
    for (ScriptingMethodPtr method : own)
        EXPECT_EQ(derived, mono_method_get_class(method->monoMethod)) << mono_method_get_name(method->monoMethod);

    ScriptingMethodRegistry::MethodList all;
    // Combined options must all hold: only instance methods without parameters are listed, over
    // the whole chain of bases.
    registry.AllMethodsIn(derived, all, kScriptingMethodInstanceOnly | kScriptingMethodNoArguments);
    std::vector<std::string> names;
    for (ScriptingMethodPtr method : all)
    {
        EXPECT_TRUE(method->isInstance);
        names.push_back(std::string(mono_class_get_name(mono_method_get_class(method->monoMethod))) + "." + mono_method_get_name(method->monoMethod));
    }
    // Gives names.size() for a name that isn't listed, so "less than size" means present and
    // "equal to size" means absent.
    const auto position = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    // An override doesn't hide the base version; both are listed, the derived one first.
    EXPECT_LT(position("RegistryDerived.Overridden"), position("RegistryBase.Overridden"));
    EXPECT_LT(position("RegistryBase.OnBaseOnly"), (long)names.size());
    EXPECT_LT(position("RegistryBase.OnBaseOnly"), position("Object.ToString"));
    // Left out because it has a parameter; StaticOnly below is left out because it is static.
    EXPECT_EQ((long)names.size(), position("RegistryDerived.WithParameter"));
    EXPECT_EQ((long)names.size(), position("RegistryDerived.StaticOnly"));
}

TEST_F(MethodRegistryTest, InvalidateReleasesEachMethodOnceAndForgetsEveryAnswer)
{
    ScriptingMethodPtr viaBase = registry.GetMethod(derived, "OnBaseOnly");
    ASSERT_NE(nullptr, viaBase);
    // By name and by runtime method are separate routes, so StaticOnly gets one registry method
    // here and a second one on the next line.
    BackendNativeMethod native = registry.GetMethod(derived, "StaticOnly")->monoMethod;
    ScriptingMethodPtr byNative = registry.GetMethod(native);
    EXPECT_EQ(byNative, registry.GetMethod(native));
    EXPECT_EQ(nullptr, registry.GetMethod(derived, "InstanceOnly", kScriptingMethodStaticOnly));
    const int produced = factory.byMethodCalls;

    // The method found through the base class sits under both classes but is released once.
    registry.InvalidateCache();
    // Three objects: OnBaseOnly, StaticOnly found by name, and StaticOnly found by runtime method.
    // The InstanceOnly miss holds nothing to release.
    EXPECT_EQ(3, factory.releaseCalls);
    EXPECT_EQ(3u, factory.released.size());
    EXPECT_EQ(nullptr, registry.FindMethodsByNameFor(derived));

    ASSERT_NE(nullptr, registry.GetMethod(native));
    // Counts the call instead of comparing pointers, since a new registry method may land at the
    // address of a released one.
    EXPECT_EQ(produced + 1, factory.byMethodCalls);
    const int asked = factory.byNameCalls;
    registry.GetMethod(derived, "InstanceOnly", kScriptingMethodStaticOnly);
    // Only "more than before" is asked, because the forgotten miss is searched again through each
    // base class.
    EXPECT_GT(factory.byNameCalls, asked);
}

TEST(ScriptingTypeRegistry, CachesClassesAndMissesUntilInvalidated)
{
    CountingTypeProvider provider;
    ScriptingTypeRegistry types(&provider);
    MonoClass* derived = MonoTestEnvironment::Manager().GetMonoClass("RegistryDerived", "GameScripts");

    EXPECT_EQ(derived, types.GetType("GameScripts", "RegistryDerived"));
    EXPECT_EQ(derived, types.GetType("GameScripts", "RegistryDerived"));
    EXPECT_EQ(nullptr, types.GetType("KorvaEngine", "NoSuchClass"));
    EXPECT_EQ(nullptr, types.GetType("KorvaEngine", "NoSuchClass"));
    // Four look-ups by name, two questions to the provider: one for the class that exists and one
    // for the miss, which is cached too.
    EXPECT_EQ(2, provider.nativeTypeCalls);

    EXPECT_EQ(derived, types.GetType(derived));
    EXPECT_EQ(derived, types.GetType(derived));
    // The total over the six look-ups so far, so the repeated ones were answered from the cache.
    EXPECT_EQ(2, provider.provideCalls);

    // The runtime's type object for a class leads back to the same class.
    EXPECT_EQ(derived, types.GetType(mono_class_get_object(derived)));

    types.InvalidateCache();
    EXPECT_EQ(nullptr, types.GetType("KorvaEngine", "NoSuchClass"));
    // One more than before: invalidating forgets the miss, so the provider is asked about the
    // absent class again.
    EXPECT_EQ(3, provider.nativeTypeCalls);
}
