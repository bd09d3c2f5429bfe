// Tests of the renderer animation bindings: the path grammars of material slots, material
// properties and sprites, their registration, and reads and writes through material slots and
// the renderer's property block.
#include "Runtime/Filters/RendererAnimationBinding.h"

#include <gtest/gtest.h>

#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Framework/TestLogCapture.h"

using namespace KorvaEngine::Animation;

namespace
{
// One row of a path table. The attribute is compared only when the path is expected to bind, so
// the 0 in refused rows has no meaning.
struct PathCase
{
    const char* path;
    bool pptrCurve;
    bool binds;
    uint32_t attribute;
};

// Uses the same hash function as the binding, so the tables check how kind, component and name are
// packed, not the hash values themselves.
uint32_t Hash(const char* name)
{
    return Tintcraft::GenerateFastPropertyName28BitHash(name);
}

void ExpectPaths(const IAnimationBinding& binding, const std::vector<PathCase>& cases)
{
    for (const PathCase& c : cases)
    {
        GenericBinding generated;
        // Preset to a value no row expects, so that a binding which returns true without writing
        // the attribute fails. This matters for the sprite path, whose expected attribute is 0.
        generated.attribute = 0xDEADBEEF;
        EXPECT_EQ(binding.GenerateBinding(c.path, c.pptrCurve, generated), c.binds) << c.path << (c.pptrCurve ? " on a reference curve" : " on a float curve");
        if (c.binds)
        {
            EXPECT_EQ(generated.attribute, c.attribute) << c.path;
        }
    }
}
}

// The refused rows each break one condition: a float curve, a negative slot, no closing bracket, a
// misspelt prefix and an empty path.
TEST(RendererAnimationBinding, MaterialSlotPaths)
{
    RendererAnimationBinding binding;
    ExpectPaths(binding, {
        { "m_Materials.Array.data[1]", true, true, 1 },
        { "m_Materials.Array.data[12]", true, true, 12 },
        { "m_Materials.Array.data[1]", false, false, 0 },
        { "m_Materials.Array.data[-1]", true, false, 0 },
        { "m_Materials.Array.data[1", true, false, 0 },
        { "m_Material.Array.data[1]", true, false, 0 },
        { "", true, false, 0 },
    });
}

// A trailing letter selects colour or vector, and no point at all selects a float. The bare prefix
// still binds, as a float with an empty name. A point must be followed by exactly one known
// letter, and reference curves are refused whatever the path.
TEST(RendererAnimationBinding, MaterialPropertyPaths)
{
    RendererMaterialAnimationBinding binding;
    ExpectPaths(binding, {
        { "material._Color.a", false, true, (1u << 30) | (3u << 28) | Hash("_Color") },
        { "material._Color.r", false, true, (1u << 30) | Hash("_Color") },
        { "material._Offset.z", false, true, (0u << 30) | (2u << 28) | Hash("_Offset") },
        { "material._Offset.w", false, true, (3u << 28) | Hash("_Offset") },
        { "material._Cutoff", false, true, (2u << 30) | Hash("_Cutoff") },
        { "material.", false, true, (2u << 30) | Hash("") },
        { "material._Color.ab", false, false, 0 },
        { "material._Color.q", false, false, 0 },
        { "material._Color.", false, false, 0 },
        { "material._Color.a", true, false, 0 },
        { "material._Cutoff", true, false, 0 },
        { "materials._Cutoff", false, false, 0 },
    });
}

// The whole path has to match, so both a longer and a shorter name are refused.
TEST(RendererAnimationBinding, SpritePath)
{
    SpriteRendererAnimationBinding binding;
    ExpectPaths(binding, {
        { "m_Sprite", true, true, 0 },
        { "m_Sprite", false, false, 0 },
        { "m_Sprites", true, false, 0 },
        { "m_Spr", true, false, 0 },
    });
}

class RendererBindingTest : public RendererFixture
{
protected:
    // Takes a path through both steps, GenerateBinding and then BindValue, and returns the curve
    // ready for reads and writes. It sets the target itself, because these bindings leave that to
    // the caller. Checks use EXPECT since gtest's ASSERT macros need a function returning void.
    BoundCurve Bind(const IAnimationBinding& binding, Object& target, const char* path, bool pptrCurve, int expectedKind)
    {
        GenericBinding generated;
        EXPECT_TRUE(binding.GenerateBinding(path, pptrCurve, generated)) << path;
        BoundCurve bound;
        bound.targetObject = &target;
        EXPECT_EQ(binding.BindValue(target, generated, bound), expectedKind) << path;
        return bound;
    }

    // Fetches the installed object from the cache instead of making one, so the tests that use it
    // depend on the registration as well.
    const IAnimationBinding& Registered(int customType)
    {
        const IAnimationBinding* binding = GetGenericAnimationBindingCache().GetIAnimationBinding(customType);
        EXPECT_NE(binding, nullptr) << "custom binding " << customType;
        return *binding;
    }
};

TEST_F(RendererBindingTest, RendererClassesInstallTheirBindings)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    // The numbers are written out instead of using the enumerators, so changing an enumerator's
    // value fails here. The casts check which class sits behind each number.
    EXPECT_NE(dynamic_cast<const RendererAnimationBinding*>(cache.GetIAnimationBinding(21)), nullptr);
    EXPECT_NE(dynamic_cast<const RendererMaterialAnimationBinding*>(cache.GetIAnimationBinding(22)), nullptr);
    EXPECT_NE(dynamic_cast<const SpriteRendererAnimationBinding*>(cache.GetIAnimationBinding(23)), nullptr);
    EXPECT_EQ(cache.GetCustomBindingTypeForClass(kSpriteRendererClassID), 23);
}

TEST_F(RendererBindingTest, MaterialSlotsReadAndWriteWithinTheMaterialCount)
{
    BoxRenderer* renderer = MakeRenderer("box");
    renderer->SetMaterialCount(2);
    Korva::Material* material = Make<Korva::Material>(kMaterialClassID);
    const IAnimationBinding& binding = Registered(21);
    // With two materials, slot 1 is the last valid one.
    BoundCurve second = Bind(binding, *renderer, "m_Materials.Array.data[1]", true, kMaterialClassID);
    binding.SetPPtrValue(second, material->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(second), material->GetInstanceID());

    // Capturing starts after the valid write, so the empty log at the end speaks only for the slot
    // out of range.
    TestLogCapture log;
    // Binding slot 5 succeeds although there are two materials, because the slot is checked only
    // on access: the write is dropped, the read gives 0 and the list does not grow.
    BoundCurve past = Bind(binding, *renderer, "m_Materials.Array.data[5]", true, kMaterialClassID);
    binding.SetPPtrValue(past, material->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(past), 0);
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(RendererBindingTest, MaterialPropertiesGoThroughThePropertyBlock)
{
    BoxRenderer* renderer = MakeRenderer("box");
    // Both names are made before any curve is bound, because BindValue finds only names that are
    // already interned.
    Tintcraft::FastPropertyName color("_Color");
    Tintcraft::FastPropertyName cutoff("_Cutoff");
    const IAnimationBinding& binding = Registered(22);
    const BoundCurve green = Bind(binding, *renderer, "material._Color.g", false, kMessageParamFloat);
    // After binding, the low 28 bits hold the interned index and no longer the hash.
    EXPECT_EQ((uint32_t)green.GetHandlerWord() & 0x0FFFFFFFu, (uint32_t)color.index & 0x0FFFFFFFu);

    // Without a block nothing is read; the first write makes the block.
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_EQ(binding.GetFloatValue(green), 0.0f);
    binding.SetFloatValue(green, 0.5f);
    ASSERT_NE(renderer->GetCustomProperties(), nullptr);
    // Kept for the comparison after the later writes, which must change the hash.
    const uint32_t hashAfterGreen = renderer->GetCustomPropertiesHash();
    EXPECT_NE(hashAfterGreen, 0u);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(green), 0.5f);
    const BoundCurve red = Bind(binding, *renderer, "material._Color.r", false, kMessageParamFloat);
    // Writing green created the whole vector, and the components not yet written read 0.
    EXPECT_EQ(binding.GetFloatValue(red), 0.0f);

    // A second component lands in the same vector, a float in its own record.
    binding.SetFloatValue(red, 0.25f);
    const BoundCurve threshold = Bind(binding, *renderer, "material._Cutoff", false, kMessageParamFloat);
    binding.SetFloatValue(threshold, 0.75f);
    const MaterialPropertyBlock& block = *renderer->GetCustomProperties();
    // Three writes leave two records: red and green share _Color, and _Cutoff has its own. Records
    // stand in the order of their first write.
    ASSERT_EQ(block.GetProperties().size(), 2u);
    EXPECT_EQ(block.GetProperties()[0].name.index, color.index);
    // Components lie in r, g order, so red's 0.25 comes before green's 0.5 although green was
    // written first.
    EXPECT_FLOAT_EQ(block.GetValuesBegin()[0], 0.25f);
    EXPECT_FLOAT_EQ(block.GetValuesBegin()[1], 0.5f);
    EXPECT_EQ(block.GetProperties()[1].name.index, cutoff.index);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(threshold), 0.75f);
    EXPECT_NE(renderer->GetCustomPropertiesHash(), hashAfterGreen);

    // A vector component of a name stored as a float is refused.
    TestLogCapture log;
    // The suffix makes this a vector curve, component 2, on a name the block already holds as a
    // float. Binding does not look at the block, so the mismatch shows only at the write, which
    // logs and leaves 0.75 in place.
    const BoundCurve cutoffZ = Bind(binding, *renderer, "material._Cutoff.z", false, kMessageParamFloat);
    binding.SetFloatValue(cutoffZ, 9.0f);
    EXPECT_TRUE(log.Contains("The material property is different from already stored property."));
    EXPECT_FLOAT_EQ(binding.GetFloatValue(threshold), 0.75f);
}

TEST_F(RendererBindingTest, UnknownPropertyNamesBindToNoName)
{
    BoxRenderer* renderer = MakeRenderer("box");
    const IAnimationBinding& binding = Registered(22);
    // The name must not be interned anywhere else in the test process, or the curve would get a
    // real index.
    const BoundCurve unknown = Bind(binding, *renderer, "material._NeverInterned123", false, kMessageParamFloat);
    EXPECT_EQ((uint32_t)unknown.GetHandlerWord() & 0x0FFFFFFFu, 0x0FFFFFFFu);
    // There is no block, and the material lookup stops at the invalid name, so the result is the
    // final fallback of 0.
    EXPECT_EQ(binding.GetFloatValue(unknown), 0.0f);
}

TEST_F(RendererBindingTest, SpriteRenderersSwapTheirSprite)
{
    Korva::GameObject* gameObject = MakeGameObject("sprite");
    SpriteRenderer* renderer = Make<SpriteRenderer>(kSpriteRendererClassID);
    gameObject->AddComponentInternal(renderer);
    Sprite* sprite = Make<Sprite>(kSpriteClassID);
    const IAnimationBinding& binding = Registered(23);
    const BoundCurve bound = Bind(binding, *renderer, "m_Sprite", true, kSpriteClassID);
    // A renderer without a sprite reads as instance ID 0.
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    binding.SetPPtrValue(bound, sprite->GetInstanceID());
    // Checked on the renderer as well as through the binding, so a setter and getter that agreed
    // only with each other would not pass.
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), sprite->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(bound), sprite->GetInstanceID());
}
