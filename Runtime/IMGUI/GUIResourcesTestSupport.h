// Test support for GUI drawing: a built-in resources file holding the GUI shaders (their texts
// read from the source tree by their rows' names) and, when asked, the built-in font and the
// built-in skin, written with the data-folder builder (unloading forgets the GUI materials and
// the text layouts); and static fonts of box glyphs, whose text covers exactly its layout's
// block.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Framework/BuiltinResourcesFile.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/BuiltinSkinResources.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"

namespace GUIResourcesTest
{
const char kShaderFolder[] = "Runtime/Misc/BuiltinShaders";
const char* const kGUIShaderRows[] = { "Internal-GUITexture.shader", "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader",
    "Internal-GUITextureBlit.shader" };

// The shader of the row with its text from the built-in shaders folder.
inline bool AddSourceTreeShader(DataFileBuilder& builder, const char* rowName)
{
    const BuiltinResourceManager::Resource* row = FindBuiltinResourceRow(rowName, kShaderClassID);
    std::string text;
    // Appended, not concatenated: g++ 12 warns falsely about the inlined copies of a '+'.
    std::string path = kShaderFolder;
    path.append("/").append(rowName);
    if (row == nullptr || !ReadSourceTreeFile(path, text))
        return false;
    Shader* shader = ProduceBuiltinResource<Shader>(kShaderClassID);
    shader->SetName(rowName);
    shader->SetScript(KorvaStr(text.c_str()));
    builder.AddObject(row->pathID, *shader);
    DestroySingleObject(shader);
    return true;
}

inline bool AddGUIShaders(DataFileBuilder& builder)
{
    for (const char* row : kGUIShaderRows)
        if (!AddSourceTreeShader(builder, row))
            return false;
    return true;
}

// A new object of the class, reset; the test destroys it.
template<class T>
T* Produce(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateOnMainThread));
    object->Reset();
    return object;
}

// Point-sampled RGBA pixels colour(x, y), y counted from the bottom row, uploaded.
template<class Colour>
bool FillPointSampledTexture(Texture2D& texture, int width, int height, Colour colour)
{
    if (!texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1))
        return false;
    texture.SetFilterMode(kTexFilterNearest);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture.SetPixel(0, x, y, colour(x, y));
    texture.Apply(false, false);
    return true;
}

// Glyphs of the characters' advances, each filling its advance from the pen down a whole line
// from the whole texture, for a static font of that line spacing.
inline void SetBoxGlyphs(Font& font, float lineSpacing, std::initializer_list<std::pair<uint32_t, float> > advances)
{
    font.SetLineSpacing(lineSpacing);
    Font::CharacterInfos glyphs(kMemTempAlloc);
    for (const std::pair<uint32_t, float>& made : advances)
    {
        Font::CharacterInfo glyph;
        glyph.index = made.first;
        glyph.width = made.second;
        glyph.vert = Rectf(0.0f, 0.0f, made.second, -lineSpacing);
        glyph.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        glyphs.push_back(glyph);
    }
    font.SetCharacterRects(glyphs);
    font.AwakeFromLoad(kAwakeLoadedFromDisk);
}

struct Writer
{
    bool withFont;
    bool withSkin;
    bool operator()(DataFileBuilder& builder) const
    {
        return AddGUIShaders(builder) && (!withFont || AddBuiltinFontResources(builder, SourceTreePath(kShaderFolder)))
            && (!withSkin || AddBuiltinSkinResources(builder));
    }
};
}

// The GUI shaders and, when asked, the built-in font with its material and shader and the
// built-in skin with its textures and script.
class GUIResourcesFile
{
public:
    void Load(bool withFont = true, bool withSkin = false) { m_File.Load("GUIResources_", GUIResourcesTest::Writer { withFont, withSkin }); }
    // Into a folder of the caller's (one that does not exist yet), for the benchmarks.
    bool LoadInto(const std::string& folder, bool withFont) { return m_File.LoadInto(folder, GUIResourcesTest::Writer { withFont, false }); }

    // The GUI materials made from the shaders go with them, and the layouts made in its font.
    void Unload()
    {
        TextMeshGenerator2::Flush();
        if (Korva::Material* material = GetGUI2DMaterial())
            DestroySingleObject(material);
        ForgetGUIShaders();
        DestroyGUIClipTextureAndMaterials();
        m_File.Unload();
    }

private:
    BuiltinResourcesFile m_File;
};

