// The procedural material and texture script API as scripts call it ("SubstanceBindingScripts"):
// the table's order, every member from another thread, a destroyed material, the pixel block
// size, the loading settings, the generated textures and the input descriptions; and, on the
// OpenGL device, an input change read back as regenerated pixels.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/ProceduralTestObjects.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "bindings/Substance/SubstanceUtility.h"

namespace
{
// Runs script cases from a managed test assembly against native procedural materials and compares
// the text they return with expected strings, so the script declarations, the argument passing and
// the native side are checked in one go. A test builds a checker material through
// ProceduralObjects, hands its script wrapper to a named case and asserts on the resulting string.
// The member list serves twice: as the expected registration order and as the source of the
// expected exceptions from another thread. ProceduralObjects has to exist before a material is
// made, because it brings up the substance system, and it destroys what it kept before shutting
// that system down.
MonoObject* CallProcedural(const char* method, std::vector<void*> arguments)
{
    // Being a function-local static, the assembly is opened on the first call only, and a failed
    // open stays null for later calls; the class lookup is then skipped and CallScriptCase
    // receives a null class.
    static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("SubstanceBindingScripts.dll");
    MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "SubstanceBindingScripts", "ProceduralCases") : nullptr;
    return CallScriptCase(klass, "ProceduralCases", method, std::move(arguments));
}

// The result is reinterpreted as a MonoString without a type check, so the named script case must
// return a string.
std::string CallProceduralText(const char* method, std::vector<void*> arguments)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProcedural(method, std::move(arguments))));
}

// The members of the table, in registration order.
const char* const kSubstanceMembers[] = {
    "ProceduralMaterial::GetProceduralPropertyDescriptions", "ProceduralMaterial::HasProceduralProperty",
    "ProceduralMaterial::GetProceduralBoolean", "ProceduralMaterial::SetProceduralBoolean",
    "ProceduralMaterial::GetProceduralFloat", "ProceduralMaterial::SetProceduralFloat",
    "ProceduralMaterial::GetProceduralVector", "ProceduralMaterial::INTERNAL_CALL_SetProceduralVector",
    "ProceduralMaterial::GetProceduralColor", "ProceduralMaterial::INTERNAL_CALL_SetProceduralColor",
    "ProceduralMaterial::GetProceduralEnum", "ProceduralMaterial::SetProceduralEnum",
    "ProceduralMaterial::GetProceduralTexture", "ProceduralMaterial::SetProceduralTexture",
    "ProceduralMaterial::IsProceduralPropertyCached", "ProceduralMaterial::CacheProceduralProperty",
    "ProceduralMaterial::ClearCache", "ProceduralMaterial::get_cacheSize", "ProceduralMaterial::set_cacheSize",
    "ProceduralMaterial::get_animationUpdateRate", "ProceduralMaterial::set_animationUpdateRate",
    "ProceduralMaterial::RebuildTextures", "ProceduralMaterial::RebuildTexturesImmediately",
    "ProceduralMaterial::get_isProcessing", "ProceduralMaterial::StopRebuilds",
    "ProceduralMaterial::get_isLoadTimeGenerated", "ProceduralMaterial::set_isLoadTimeGenerated",
    "ProceduralMaterial::get_loadingBehavior", "ProceduralMaterial::get_isSupported",
    "ProceduralMaterial::get_substanceProcessorUsage", "ProceduralMaterial::set_substanceProcessorUsage",
    "ProceduralMaterial::get_preset", "ProceduralMaterial::set_preset",
    "ProceduralMaterial::GetGeneratedTextures", "ProceduralMaterial::GetGeneratedTexture",
    "ProceduralMaterial::get_isReadable", "ProceduralMaterial::set_isReadable",
    "ProceduralTexture::GetProceduralOutputType", "ProceduralTexture::GetProceduralMaterial",
    "ProceduralTexture::HasBeenGenerated", "ProceduralTexture::GetPixels32",
};

// A substance system for the test, and the materials and textures it made, destroyed after it.
class ProceduralObjects
{
public:
    ProceduralObjects()
    {
        if (GetSubstanceSystemPtr() == nullptr)
            SubstanceArchive::PostInitializeClass();
    }

    ~ProceduralObjects()
    {
        // Goes from the newest object to the oldest, so a material is destroyed before the texture
        // and archive it was built from. The ID lookup skips objects a test has already destroyed,
        // comparing the stored pointer without dereferencing it.
        for (size_t i = m_Made.size(); i-- > 0;)
            if (Object::IDToPointer(m_MadeIDs[i]) == m_Made[i])
                DestroySingleObject(m_Made[i]);
        // Comes after the loop so that the system is still there while materials and textures are
        // destroyed.
        SubstanceArchive::CleanupClass();
    }

    // Returns its argument so that it can wrap a creation call. The instance ID is recorded while
    // the object is alive, since the destructor cannot ask a destroyed object for it.
    template<class T>
    T* Keep(T* object)
    {
        m_Made.push_back(object);
        m_MadeIDs.push_back(object->GetInstanceID());
        return object;
    }

    // The checker graph's material (4 x 4 output "checker output"), not awake unless asked.
    // The enumeration input is not in the package: such a material is never linked.
    ProceduralMaterial* MakeMaterial(bool awake, int behaviour = ProceduralMaterial::kLoadingCache, bool withEnumeration = true)
    {
        SubstanceArchive* archive = Keep(ProceduralTestObjects::MakeArchive(ProceduralPackageTest::MakeCheckerPackage("checker", 0, 2, 2)));
        // The same 10 is listed in the tint input's altered textures below, which ties that input
        // to this texture.
        ProceduralTexture* texture = Keep(ProceduralTestObjects::MakeRawTexture(10));
        texture->SetName("checker output");
        ProceduralMaterial* material = Keep(ProceduralTestObjects::MakeCheckerMaterial(archive, texture, 2));
        SubstanceInput tint = ProceduralTestObjects::MakeInput("tint", 3, 4, { 1, 1, 1, 1 });
        tint.label = "Tint";
        tint.group = "Colours";
        // Type 6 reaches the script as Color4 and type 7, set on the pattern input, as Enum; the
        // Descriptions test expects those names.
        tint.type = 6;
        tint.alteredTexturesUID = { 10 };
        material->GetSubstanceInputs().push_back(tint);
        SubstanceInput pattern = ProceduralTestObjects::MakeInput("pattern", 4, 5, { 1 });
        pattern.type = 7;
        // With this flag the description reports hasRange True and the limits 0 to 2 with step 1.
        // The tint input leaves it out and is expected to show False with the largest float
        // limits.
        pattern.flags |= SubstanceInput::kHasRange;
        pattern.minimum = 0;
        pattern.maximum = 2;
        pattern.step = 1;
        pattern.enumValues = { { 0, "Tiles" }, { 1, "Bricks" }, { 2, "Waves" } };
        if (withEnumeration)
            material->GetSubstanceInputs().push_back(pattern);
        // Set before the awake call, so that waking runs with the requested behaviour already in
        // place.
        material->SetLoadingBehavior(behaviour);
        // A material that is not fully woken still has its dependencies call made; tests read its
        // first entry from GetTextures afterwards.
        if (awake)
            material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        else
            material->AwakeDependencies(false);
        return material;
    }

    static MonoObject* WrapperOf(Object* object) { return Scripting::ScriptingWrapperFor(object); }

private:
    // The two vectors run in parallel: index i of one belongs to index i of the other.
    std::vector<Object*> m_Made;
    std::vector<int> m_MadeIDs;
};

// Each test gets a fresh fixture, and with it its own system and objects, torn down when the test
// ends.
class SubstanceBindings : public testing::Test
{
protected:
    ProceduralObjects objects;
};

// MethodImplAttributes.InternalCall of the metadata tables.
const uint32_t kSubstanceInternalCallImplementation = 0x1000;

// Finds the method by name and by the InternalCall flag, so a plain managed method of the same
// name is passed over. A missing assembly, class or method gives null.
MonoMethod* SubstanceInternalCallMethod(const std::string& className, const std::string& member)
{
    MonoImage* engine = BindingTestEnvironment::Manager().GetScriptImages()[MonoManager::kEngineAssembly];
    MonoClass* klass = engine != nullptr ? mono_class_from_name(engine, "KorvaEngine", className.c_str()) : nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = klass != nullptr ? mono_class_get_methods(klass, &iterator) : nullptr)
    {
        uint32_t implementationFlags = 0;
        mono_method_get_flags(method, &implementationFlags);
        if (member == mono_method_get_name(method) && (implementationFlags & kSubstanceInternalCallImplementation) != 0)
            return method;
    }
    return nullptr;
}
}

TEST_F(SubstanceBindings, TheTableRegistersTheFortyOneCallsInOrder)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    // Asserted rather than expected: a different count ends the test before the loop indexes past
    // the end of a table.
    ASSERT_EQ(GetSubstanceInternalCalls(&names, &functions), sizeof(kSubstanceMembers) / sizeof(kSubstanceMembers[0]));
    for (size_t i = 0; i < sizeof(kSubstanceMembers) / sizeof(kSubstanceMembers[0]); ++i)
    {
        const std::string row = kSubstanceMembers[i];
        EXPECT_EQ(std::string(names[i]), "KorvaEngine." + row) << "row " << i;
        const size_t colons = row.find("::");
        // Splits the row at the colons: "ProceduralMaterial::ClearCache" has them at index 18,
        // giving the class from 0 to 17 and the member from 20 on.
        MonoMethod* method = SubstanceInternalCallMethod(row.substr(0, colons), row.substr(colons + 2));
        ASSERT_NE(method, nullptr) << row;
        // Asks Mono what it would call for this method, so the check covers the actual
        // registration and not just the contents of the tables.
        EXPECT_EQ(mono_lookup_internal_call(method), functions[i]) << row;
    }
}

TEST_F(SubstanceBindings, EveryMemberFromAnotherThreadRaisesWithItsName)
{
    ProceduralMaterial* material = objects.MakeMaterial(false);
    LogRecorder log;
    const std::string seen = CallProceduralText("EveryMemberFromAnotherThread",
        { ProceduralObjects::WrapperOf(material), ProceduralObjects::WrapperOf(material->GetTextures()[0]) });
    std::string expected;
    // Builds one line per member in table order, such as "System.ArgumentException:ClearCache".
    // The text each call gives to its thread check therefore has to equal its registered member
    // name, including the get_, set_ and INTERNAL_CALL_ prefixes.
    for (const char* row : kSubstanceMembers)
        expected += std::string(expected.empty() ? "" : "\n") + "System.ArgumentException:" + (strstr(row, "::") + 2);
    EXPECT_EQ(seen, expected);
    // Nothing reached the material.
    EXPECT_EQ(material->GetLoadingBehavior(), ProceduralMaterial::kLoadingCache);
    EXPECT_FALSE(material->IsFlagEnabled(ProceduralMaterial::kFlagReadable));

    const std::string message = std::string("get_cacheSize") + kMainThreadOnlyExplanation;
    EXPECT_EQ(CallProceduralText("FirstMessageFromAnotherThread", { ProceduralObjects::WrapperOf(material) }), "System.ArgumentException(" + message + ")");
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries().back().text, message + "\n");
}

TEST_F(SubstanceBindings, ADestroyedMaterialRaisesTheNullReferenceException)
{
    ProceduralMaterial* material = objects.MakeMaterial(false);
    // The wrapper is taken while the material is alive; the script object then outlives the native
    // one, which is the state under test.
    MonoObject* wrapper = ProceduralObjects::WrapperOf(material);
    DestroySingleObject(material);
    EXPECT_EQ(CallProceduralText("Destroyed", { wrapper }), "System.NullReferenceException();System.NullReferenceException()");
}

TEST_F(SubstanceBindings, MembersAnswerFromTheMaterialAndItsTextures)
{
    ProceduralMaterial* material = objects.MakeMaterial(false);
    MonoObject* wrapper = ProceduralObjects::WrapperOf(material);
    // GetPixels32 counts a block side below 1 as 1, so the array has 1 x 1 = 1 element.
    EXPECT_EQ(CallProceduralText("BlockOfNoSize", { ProceduralObjects::WrapperOf(material->GetTextures()[0]) }), "1");
    // The material starts with the caching behaviour (4); setting the property to true moves it to
    // generating (1) and to false to doing nothing (0), the one state here that reads back as
    // False.
    EXPECT_EQ(CallProceduralText("LoadTime", { wrapper }), "True/4;True/1;False/0");
    material->EnableFlag(ProceduralMaterial::kFlagAnimated);
    // The previous run left the behaviour at 0. The animated flag alone now makes the property
    // answer True, both at the start and after it was set to false.
    EXPECT_EQ(CallProceduralText("LoadTime", { wrapper }), "True/0;True/1;True/0");
    EXPECT_EQ(CallProceduralText("Generated", { wrapper }), "True;checker output;1;True;True");
    EXPECT_EQ(CallProceduralText("Descriptions", { wrapper }),
        "3:$outputsize|||Float|False|-3.402823E+38|3.402823E+38|0|;tint|Tint|Colours|Color4|False|-3.402823E+38|3.402823E+38|0|;"
        "pattern|||Enum|True|0|2|1|Tiles,Bricks,Waves");

    // A material without inputs gives an empty array, not null.
    ProceduralMaterial* bare = objects.Keep(ProceduralTestObjects::ProduceReset<ProceduralMaterial>(kProceduralMaterialClassID));
    EXPECT_EQ(CallProceduralText("Descriptions", { ProceduralObjects::WrapperOf(bare) }), "0:");
}

namespace
{
class SubstanceBindingsGL : public GfxDeviceGLTest
{
};
}

TEST_F(SubstanceBindingsGL, AScriptSetsAnInputRebuildsAndReadsTheRegeneratedPixels)
{
    if (m_Skipped)
        return;
    // A local of the test and not a fixture member, so it is created only once the device is known
    // to be usable and is destroyed before the fixture is torn down.
    ProceduralObjects objects;
    ProceduralMaterial* material = objects.MakeMaterial(true, ProceduralMaterial::kLoadingGenerate, false);
    // Lets the generation started by waking finish first, so the pixels read by the script come
    // from its own change.
    GetSubstanceSystem().WaitFinished(material);
    // The 16 is the pixel count of the 4 x 4 output.
    EXPECT_EQ(CallProceduralText("Regenerated", { ProceduralObjects::WrapperOf(material) }), "True;False;16;128,255;0.5");
}
