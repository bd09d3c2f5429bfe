// The conversion of script content objects and the text-layout look-up of a content.
#include "Runtime/IMGUI/GUIContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUIContent s_TempGUIContent;

// The script content class's fields as they follow the object header.
struct ScriptContentFields
{
    ScriptingStringPtr text;
    ScriptingObjectPtr image;
    ScriptingStringPtr tooltip;
};

// A copy, not a borrow: the collector may move the script string while the call runs script code
// (a font's rebuild callback).
void CopyScriptString(ScriptingStringPtr string, UTF16String& target)
{
    const UTF16String borrowed(string);
    target.CopyString(borrowed);
}
}

void MonoGUIContentToNative(ScriptingObjectPtr content, GUIContent& target)
{
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        target.m_Text = UTF16String();
        target.m_Tooltip = UTF16String();
        target.m_Image = PPtr<Texture>();
        return;
    }
    ScriptContentFields fields;
    memcpy(&fields, reinterpret_cast<const char*>(content) + Scripting::kFirstFieldOffset, sizeof(fields));
    CopyScriptString(fields.text, target.m_Text);
    CopyScriptString(fields.tooltip, target.m_Tooltip);
    const Texture* image = fields.image != nullptr ? ReadOnlyScriptingObjectOfType<Texture>(fields.image).GetPtr() : nullptr;
    target.m_Image = PPtr<Texture>(image);
}

GUIContent& MonoGUIContentToTempNative(ScriptingObjectPtr content)
{
    MonoGUIContentToNative(content, s_TempGUIContent);
    return s_TempGUIContent;
}

namespace IMGUI
{
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, Font* font, TextAnchor anchor, bool wordWrap, bool richText,
    ColorRGBA32 color, int fontSize, int fontStyle, ImagePosition imagePosition)
{
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        const Texture* image = imagePosition == kImageLeft ? static_cast<Texture*>(content.m_Image) : nullptr;
        // An image without data has no width to give up.
        if (image != nullptr && image->GetDataWidth() > 0 && image->GetDataHeight() > 0)
        {
            const float width = (float)image->GetDataWidth();
            const float height = (float)image->GetDataHeight();
            const float scale = std::clamp(std::min(rect.height / height, rect.width / width), 0.0f, 1.0f);
            wrapWidth -= std::floor(width * scale + 0.5f);
        }
    }
    return &TextMeshGenerator2::Get(content.m_Text, font, anchor, kTextAlignmentFromAnchor, wrapWidth, kGUITabSize, 1.0f, richText, true, color, fontSize,
        fontStyle);
}
}
