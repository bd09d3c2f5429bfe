// GUIContent: what a GUI control draws (a text, a tooltip and an optional image), converted from
// the script content object each control call passes; and the look-up of the cached text layout
// of a content drawn in a rectangle, which the GUI styles measure and draw with.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"

class Font;
class Rectf;
class TextMeshGenerator2;
class Texture;
enum TextAnchor : int;

// The tab stops of GUI text, in pixels.
const float kGUITabSize = 16.0f;

// Where a content's image sits against its text.
enum ImagePosition : int
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3
};

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    // None for no image; a texture that is gone counts as none.
    PPtr<Texture> m_Image;
};

// The script content (text, image, tooltip, in that order after the object header) as a native
// one holding copies of its strings, so that it stays valid whatever script code the call runs.
// A null content logs "GUIContent is null. Use GUIContent.none." and converts to empty content.
void MonoGUIContentToNative(ScriptingObjectPtr content, GUIContent& target);
// The shared content the bindings fill for the length of one call.
GUIContent& MonoGUIContentToTempNative(ScriptingObjectPtr content);

namespace IMGUI
{
// The layout of the content's text in the font: unwrapped, or wrapped at the rectangle's width
// less the scaled width of an image on the left. Null for image-only content with wrapping.
TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, Font* font, TextAnchor anchor, bool wordWrap, bool richText,
    ColorRGBA32 color, int fontSize, int fontStyle, ImagePosition imagePosition);
}
