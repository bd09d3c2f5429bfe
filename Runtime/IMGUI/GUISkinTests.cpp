// Tests of GUI skins as script objects: the built-in skin loads from the built-in resources with
// its styles and their textures, and a skin stored with the engine's field serialization gives
// back styles that measure with their stored font and padding.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerializationTestUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Checks skins from two sources and looks at the native styles behind their script fields, which
// StyleOf fetches by field name. The first test loads the built-in skin from a generated resources
// file and inspects styles, textures and texels. The second writes a script, a font and a skin to
// a temporary file, destroys the originals, loads the skin back through the persistent manager and
// measures text with a stored style. Both unload what they loaded.
MonoClass* SkinClass()
{
    return MonoTestEnvironment::Manager().GetMonoClass("GUISkin", "KorvaEngine");
}

// The native style behind the skin's style field.
GUIStyle* StyleOf(MonoBehaviour& skin, const char* field)
{
    MonoObject* instance = skin.GetInstance();
    // A skin without a script instance gives null instead of a field read, so the callers assert
    // the result before using it.
    return instance != nullptr ? ScriptFieldTest::NativeOf<GUIStyle>(ScriptFieldTest::FieldValue<MonoObject*>(instance, field)) : nullptr;
}
}

TEST(GUISkin, TheBuiltinSkinLoadsWithItsStylesAndTheirTextures)
{
    GUIResourcesFile resources;
    resources.Load(false, true);
    // Capturing starts after the file is loaded, so the empty-log check covers the loading of the
    // skin itself.
    TestLogCapture log;
    MonoBehaviour* skin = GUIStyle::GetBuiltinSkin(0);
    ASSERT_NE(nullptr, skin);
    EXPECT_EQ("", log.Text());
    // The default skin for 1 is the same object as built-in skin 0, although built-in skin 1 does
    // not exist.
    EXPECT_EQ(skin, GUIStyle::GetDefaultSkin(1));
    EXPECT_EQ(nullptr, GUIStyle::GetBuiltinSkin(1));
    EXPECT_EQ(nullptr, GUIStyle::GetBuiltinSkin(2));
    ASSERT_NE(nullptr, skin->GetInstance());
    EXPECT_EQ(SkinClass(), mono_object_get_class(skin->GetInstance()));

    const GUIStyle* button = StyleOf(*skin, "m_Button");
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("button", std::string(button->m_Name.c_str()));
    EXPECT_EQ(6, button->m_Padding.m_Left);
    EXPECT_EQ(3, button->m_Padding.m_Bottom);
    EXPECT_EQ(kTextAnchorMiddleCenter, button->m_Alignment);
    const Texture2D* normal = button->m_Normal.m_Background;
    ASSERT_NE(nullptr, normal);
    EXPECT_EQ("GameSkin/button.png", std::string(normal->GetName()));
    EXPECT_EQ(16, normal->GetDataWidth());
    // A rounded panel: the corner is clear, the middle opaque.
    const ColorRGBA32* texels = reinterpret_cast<const ColorRGBA32*>(normal->GetRawImageData());
    ASSERT_NE(nullptr, texels);
    EXPECT_EQ(0, texels[0].a);
    // Row 8, column 8 of a 16-texel-wide image, index 136, is near the middle; index 0 is a
    // corner.
    EXPECT_EQ(255, texels[8 * 16 + 8].a);
    const Texture2D* hover = button->m_Hover.m_Background;
    ASSERT_NE(nullptr, hover);
    EXPECT_EQ("GameSkin/button hover.png", std::string(hover->GetName()));
    const GUIStyle* textField = StyleOf(*skin, "m_TextField");
    ASSERT_NE(nullptr, textField);
    // The cast turns the object reference into a raw pointer, which can be compared with nullptr.
    EXPECT_NE(nullptr, (Texture2D*)textField->m_Focused.m_Background);
    EXPECT_EQ(1, textField->m_TextClipping);
    const GUIStyle* label = StyleOf(*skin, "m_Label");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(nullptr, (Texture2D*)label->m_Normal.m_Background);
    EXPECT_TRUE(label->m_WordWrap);
    resources.Unload();
    // Once the file is unloaded the lookup must give null, not the skin it returned before.
    EXPECT_EQ(nullptr, GUIStyle::GetBuiltinSkin(0));
}

TEST(GUISkin, AStoredSkinsStylesMeasureWithTheirStoredFontAndPadding)
{
    // The process ID keeps test processes that run side by side from writing the same file.
    const std::string pathText = testing::TempDir() + "GUISkin_" + std::to_string(getpid()) + ".assets";
    {
        MonoScript* script = GUIResourcesTest::Produce<MonoScript>(kMonoScriptClassID);
        script->Init(SkinClass());
        script->Rebuild(SkinClass());
        Font* font = GUIResourcesTest::Produce<Font>(kFontClassID);
        font->SetName("Boxes");
        // Fixed advances and a line spacing of 16 make the expected size below plain arithmetic.
        GUIResourcesTest::SetBoxGlyphs(*font, 16.0f, { { 'A', 10.0f }, { 'W', 20.0f } });
        MonoBehaviour* skin = ScriptFieldTest::MakeBehaviour();
        skin->SetScript(script);
        GUIStyle* button = StyleOf(*skin, "m_Button");
        ASSERT_NE(nullptr, button);
        button->m_Font = PPtr<Font>(font);
        button->m_Padding.m_Left = 7;
        button->m_Padding.m_Right = 5;
        button->m_Padding.m_Top = 2;
        button->m_Padding.m_Bottom = 4;
        DataFileBuilder builder;
        // The numbers are the file IDs by which the objects are found again: 1 the script, 2 the
        // skin, 3 the font.
        builder.AddObject(1, *script);
        builder.AddObject(3, *font);
        builder.AddObject(2, *skin);
        ASSERT_TRUE(builder.WriteToFile(pathText));
        // With the originals gone, what the second half finds must have come from the file.
        DestroySingleObject(skin);
        DestroySingleObject(font);
        DestroySingleObject(script);
    }

    PersistentManager& manager = GetPersistentManager();
    const KorvaStr path(pathText.c_str());
    MonoBehaviour* skin = dynamic_instanceID_cast<MonoBehaviour*>(manager.GetInstanceIDFromPathAndFileID(path, 2));
    ASSERT_NE(nullptr, skin);
    const GUIStyle* button = StyleOf(*skin, "m_Button");
    ASSERT_NE(nullptr, button);
    Font* font = button->m_Font;
    ASSERT_NE(nullptr, font);
    // The style's font reference has to resolve to the object stored under ID 3.
    EXPECT_EQ(manager.GetInstanceIDFromPathAndFileID(path, 3), font->GetInstanceID());
    GUIContent content;
    content.m_Text = UTF16String("AWA");
    // The width is 10 + 20 + 10 for the letters plus padding 7 + 5, so 52; the height is one line
    // of 16 plus 2 + 4, so 22.
    EXPECT_EQ(Vector2f(40 + 12, 16 + 6), button->CalcSize(content));
    // A style the skin did not have stored otherwise keeps the class's own.
    const GUIStyle* box = StyleOf(*skin, "m_Box");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(0, box->m_Padding.m_Left);

    // Measuring made a text layout with the stored font, so the layouts are flushed before that
    // font is unloaded.
    TextMeshGenerator2::Flush();
    Object* script = Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID(path, 1));
    UnloadObject(skin);
    UnloadObject(font);
    if (script != nullptr)
        UnloadObject(script);
    // The manager lets go of the file before it is deleted from disk.
    manager.UnloadStream(path);
    std::remove(pathText.c_str());
}
