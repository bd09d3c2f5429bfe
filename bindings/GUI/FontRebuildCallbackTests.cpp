// The script side of a dynamic font hears of its atlas rebuilds through the font's script object:
// once for a rebuild, however many rebuilds the text meshes laid out again cause inside it.
#include "bindings/BindingTestEnvironment.h"

#include <string>

#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
MonoImage* FontScriptsImage()
{
    return MonoTestEnvironment::TestImage("FontScripts.dll");
}

MonoObject* CallCounter(const char* method, void* argument = nullptr)
{
    MonoClass* klass = MonoTestEnvironment::TestClass(FontScriptsImage(), "FontScripts", "RebuildCounter");
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, argument != nullptr ? 1 : 0) : nullptr;
    EXPECT_NE(nullptr, found) << method;
    if (found == nullptr)
        return nullptr;
    void* arguments[] = { argument };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments, &exception);
    EXPECT_EQ(nullptr, exception) << method;
    return exception != nullptr ? nullptr : result;
}

int Rebuilds()
{
    MonoObject* boxed = CallCounter("Rebuilds");
    return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
}

// Characters from..to at size 60, each about 40 x 45 pixels.
std::string LargeGlyphs(char from, char to)
{
    std::string text = "<size=60>";
    for (char character = from; character <= to; ++character)
        text += character;
    return text + "</size>";
}

class FontRebuildCallback : public testing::Test
{
protected:
    void SetUp() override { atlas.SetUp(); }
    void TearDown() override
    {
        atlas.TearDown();
        // The binding environment keeps FreeType started for the whole program.
        Font::InitializeClass();
    }

    FontAtlasTestSupport atlas;
};
}

TEST_F(FontRebuildCallback, ANestedRebuildIsToldOnceWithTheOutermost)
{
    Font* font = atlas.MakeDynamic(16);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(font);
    ASSERT_NE(nullptr, wrapper);
    CallCounter("Watch", wrapper);

    // A text mesh of the frame before holds half of the 256 x 256 atlas.
    TextMesh* textMesh = atlas.Make<TextMesh>(kTextMeshClassID);
    textMesh->SetFont(PPtr<Font>(font->GetInstanceID()));
    textMesh->SetText(LargeGlyphs('A', 'M').c_str());
    ASSERT_TRUE(font->HasCharacterInTexture('A', 60, 0));
    EXPECT_EQ(0, Rebuilds());

    // This frame's text fills the rest and more: the atlas is rebuilt with it alone, then the
    // text mesh's glyphs overfill it again and the rebuild inside grows it.
    Font::s_FrameCount = 1;
    ASSERT_TRUE(FontAtlasTest::Cache(*font, LargeGlyphs('N', 'Z').c_str(), true));
    EXPECT_EQ(atlas.Clears(*font).size(), 4u) << "made, rebuilt, rebuilt inside and grown";
    EXPECT_EQ(std::make_pair(font->GetTexWidth(), font->GetTexHeight()), std::make_pair(256u, 512u));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 60, 0));
    EXPECT_EQ(1, Rebuilds());

    // Glyphs that are there cause none.
    ASSERT_TRUE(FontAtlasTest::Cache(*font, LargeGlyphs('A', 'Z').c_str(), true));
    EXPECT_EQ(1, Rebuilds());
}
