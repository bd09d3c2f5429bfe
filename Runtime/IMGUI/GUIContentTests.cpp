// Tests of GUI contents: script content objects converted into copies that survive the collector
// moving their strings, images that are gone converting to none, the null content's warning,
// and the text layout of a content wrapped beside its scaled image.
#include "Runtime/IMGUI/GUIContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
std::string Text(const UTF16String& text)
{
    std::string ascii;
    for (int i = 0; i < text.length; ++i)
        ascii += (char)text.text[i];
    return ascii;
}

MonoObject* ScriptContent(const char* text, MonoObject* image, const char* tooltip)
{
    MonoClass* klass = MonoTestEnvironment::Manager().GetMonoClass("GUIContent", "KorvaEngine");
    EXPECT_NE(nullptr, klass);
    MonoObject* content = mono_object_new(mono_domain_get(), klass);
    mono_field_set_value(content, mono_class_get_field_from_name(klass, "m_Text"), text != nullptr ? MonoStringNew(text) : nullptr);
    mono_field_set_value(content, mono_class_get_field_from_name(klass, "m_Image"), image);
    mono_field_set_value(content, mono_class_get_field_from_name(klass, "m_Tooltip"), tooltip != nullptr ? MonoStringNew(tooltip) : nullptr);
    return content;
}

using GUIResourcesTest::Produce;
}

TEST(GUIContent, ScriptContentsConvertIntoCopiesThatOutliveTheirStrings)
{
    Texture2D* image = Produce<Texture2D>(kTexture2DClassID);
    MonoObject* imageWrapper = Scripting::ScriptingWrapperFor(image);
    const uint32_t imageHandle = mono_gchandle_new(imageWrapper, false);
    MonoObject* script = ScriptContent("label", imageWrapper, "tip");
    const uint32_t handle = mono_gchandle_new(script, false);
    GUIContent& content = MonoGUIContentToTempNative(script);
    EXPECT_EQ("label", Text(content.m_Text));
    EXPECT_EQ("tip", Text(content.m_Tooltip));
    EXPECT_EQ(image->GetInstanceID(), content.m_Image.GetInstanceID());
    EXPECT_TRUE(content.m_Text.owns);
    EXPECT_TRUE(content.m_Tooltip.owns);

    // The collector moves young strings; a borrowed text would point at where they were.
    InScriptRunningState([] { mono_gc_collect(mono_gc_max_generation()); });
    EXPECT_EQ("label", Text(content.m_Text));
    mono_gchandle_free(handle);

    // A texture that is gone is no image; null strings are empty texts.
    DestroySingleObject(image);
    GUIContent converted;
    MonoGUIContentToNative(ScriptContent(nullptr, imageWrapper, nullptr), converted);
    mono_gchandle_free(imageHandle);
    EXPECT_EQ(0, converted.m_Image.GetInstanceID());
    EXPECT_EQ(0, converted.m_Text.length);
    EXPECT_EQ(0, converted.m_Tooltip.length);
}

TEST(GUIContent, ANullContentIsWarnedAboutAndDrawnEmpty)
{
    Texture2D* image = Produce<Texture2D>(kTexture2DClassID);
    GUIContent& content = MonoGUIContentToTempNative(ScriptContent("before", Scripting::ScriptingWrapperFor(image), "tip"));
    ASSERT_EQ(6, content.m_Text.length);
    TestLogCapture log;
    MonoGUIContentToTempNative(nullptr);
    EXPECT_EQ(1, log.Count("GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(0, content.m_Text.length);
    EXPECT_EQ(0, content.m_Tooltip.length);
    EXPECT_EQ(0, content.m_Image.GetInstanceID());
    DestroySingleObject(image);
}

TEST(GUIContent, WrappedTextBesideAnImageWrapsAtTheWidthTheScaledImageLeaves)
{
    Font* font = Produce<Font>(kFontClassID);
    GUIResourcesTest::SetBoxGlyphs(*font, 16.0f, { { 'A', 10.0f }, { ' ', 10.0f } });
    Texture2D* image = Produce<Texture2D>(kTexture2DClassID);
    ASSERT_TRUE(image->InitTexture(32, 32, kTexFormatRGBA32, 0, 1));
    GUIContent content;
    content.m_Image = PPtr<Texture>(image);
    const Rectf rect(0, 0, 100, 16);
    // The 32 x 32 image fits the 16-pixel height at half size: the text wraps at 100 - 16 = 84.
    const struct
    {
        const char* text;
        ImagePosition position;
        bool wordWrap;
        int lines;
    } cases[] = {
        { "AAA AAAA", kImageLeft, true, 1 },
        { "AAAA AAAA", kImageLeft, true, 2 },
        { "AAAA AAAA", kImageAbove, true, 1 },
        { "AAAA AAAA AAAA", kImageLeft, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        content.m_Text = UTF16String(c.text);
        TextMeshGenerator2* layout = IMGUI::GetGenerator(rect, content, font, kTextAnchorUpperLeft, c.wordWrap, false, ColorRGBA32(255, 255, 255, 255), 0, 0,
            c.position);
        ASSERT_NE(nullptr, layout);
        EXPECT_EQ(16.0f * (float)c.lines, layout->m_Size.y);
    }
    content.m_Text = UTF16String("AAAA");
    EXPECT_EQ(nullptr, IMGUI::GetGenerator(rect, content, font, kTextAnchorUpperLeft, true, false, ColorRGBA32(255, 255, 255, 255), 0, 0, kImageOnly));
    EXPECT_NE(nullptr, IMGUI::GetGenerator(rect, content, font, kTextAnchorUpperLeft, false, false, ColorRGBA32(255, 255, 255, 255), 0, 0, kImageOnly));
    TextMeshGenerator2::Flush();
    DestroySingleObject(image);
    DestroySingleObject(font);
}
