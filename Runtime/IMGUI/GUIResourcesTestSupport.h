// Test support for GUI drawing: a built-in resources file holding the GUI texture shader (its
// text read from the source tree by its row's name) and, when asked, the built-in font, written
// with the data-folder builder (unloading forgets the GUI material and the text layouts); and
// static fonts of box glyphs, whose text covers exactly its layout's block.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Framework/BuiltinResourcesFile.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"

namespace GUIResourcesTest
{
const char kShaderFolder[] = "Runtime/Misc/BuiltinShaders";
const char kGUITextureShaderRow[] = "Internal-GUITexture.shader";

inline bool AddGUITextureShader(DataFileBuilder& builder)
{
    const BuiltinResourceManager::Resource* row = FindBuiltinResourceRow(kGUITextureShaderRow, kShaderClassID);
    std::string text;
    if (row == nullptr || !ReadSourceTreeFile(std::string(kShaderFolder) + "/" + kGUITextureShaderRow, text))
        return false;
    Shader* shader = ProduceBuiltinResource<Shader>(kShaderClassID);
    shader->SetName(kGUITextureShaderRow);
    shader->SetScript(KorvaStr(text.c_str()));
    builder.AddObject(row->pathID, *shader);
    DestroySingleObject(shader);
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
    bool operator()(DataFileBuilder& builder) const
    {
        return AddGUITextureShader(builder) && (!withFont || AddBuiltinFontResources(builder, SourceTreePath(kShaderFolder)));
    }
};
}

// The GUI texture shader and, when asked, the built-in font with its material and shader.
class GUIResourcesFile
{
public:
    void Load(bool withFont = true) { m_File.Load("GUIResources_", GUIResourcesTest::Writer { withFont }); }
    // Into a folder of the caller's (one that does not exist yet), for the benchmarks.
    bool LoadInto(const std::string& folder, bool withFont) { return m_File.LoadInto(folder, GUIResourcesTest::Writer { withFont }); }

    // The GUI material made from the shader goes with it, and the layouts made in its font.
    void Unload()
    {
        TextMeshGenerator2::Flush();
        if (Korva::Material* material = GetGUI2DMaterial())
            DestroySingleObject(material);
        ForgetGUIShaders();
        m_File.Unload();
    }

private:
    BuiltinResourcesFile m_File;
};

