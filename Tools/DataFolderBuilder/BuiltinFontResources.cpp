// The objects of the built-in font's rows: "Font.shader", and the Texture2D, Material and Font of
// "Arial.ttf". The font's size, ascent and line spacing are measured on its face with FreeType.
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/KorvaPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StoredMaterial.h"

const char kBuiltinFontDataFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace
{
const char kFontRow[] = "Arial.ttf";
const char kFontShaderRow[] = "Font.shader";
// The family games ask the built-in font for; the embedded face's own family goes before it.
const char kBuiltinFamily[] = "Arial";

template<class T>
T* Make(int classID, const char* name)
{
    T* object = ProduceBuiltinResource<T>(classID);
    object->SetName(name);
    return object;
}
}

bool MeasureFontFace(const std::string& bytes, int size, float& ascent, float& lineSpacing)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool measured = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), (FT_Long)bytes.size(), 0, &face) == 0
        && FT_Set_Char_Size(face, 0, size * 64, 72, 72) == 0;
    if (measured)
    {
        ascent = (float)face->size->metrics.ascender / 64.0f;
        lineSpacing = (float)face->size->metrics.height / 64.0f;
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return measured;
}

bool IsBuiltinFontResource(const char* rowName)
{
    return strcmp(rowName, kFontRow) == 0 || strcmp(rowName, kFontShaderRow) == 0;
}

bool AddBuiltinFontResources(DataFileBuilder& builder, const std::string& shaderFolder)
{
    const BuiltinResourceManager::Resource* shaderRow = FindBuiltinResourceRow(kFontShaderRow, kShaderClassID);
    const BuiltinResourceManager::Resource* textureRow = FindBuiltinResourceRow(kFontRow, kTexture2DClassID);
    const BuiltinResourceManager::Resource* materialRow = FindBuiltinResourceRow(kFontRow, kMaterialClassID);
    const BuiltinResourceManager::Resource* fontRow = FindBuiltinResourceRow(kFontRow, kFontClassID);
    if (shaderRow == nullptr || textureRow == nullptr || materialRow == nullptr || fontRow == nullptr)
    {
        ErrorString("The built-in resource table has no rows for the built-in font.");
        return false;
    }
    const std::string shaderPath = AppendPathName(shaderFolder, kFontShaderRow);
    std::string shaderText;
    if (!ReadStringFromFile(&shaderText, shaderPath))
    {
        ErrorString("The built-in font's shader " + shaderPath + " could not be read.");
        return false;
    }
    std::string fontBytes;
    float ascent = 0.0f;
    float lineSpacing = 0.0f;
    if (!ReadStringFromFile(&fontBytes, kBuiltinFontDataFile) || !MeasureFontFace(fontBytes, kBuiltinFontSize, ascent, lineSpacing))
    {
        ErrorString(std::string("The built-in font's data ") + kBuiltinFontDataFile + " could not be read as a font.");
        return false;
    }

    // Each object is added before the objects that refer to it: references are written as rows.
    Shader* shader = Make<Shader>(kShaderClassID, kFontShaderRow);
    shader->SetScript(KorvaStr(shaderText.c_str()));
    builder.AddObject(shaderRow->pathID, *shader);
    // The atlas is made by the font at run time: the stored texture is empty.
    Texture2D* texture = Make<Texture2D>(kTexture2DClassID, kFontRow);
    builder.AddObject(textureRow->pathID, *texture);
    // The material is written as a value; an unstored material object lends the font's
    // reference its instance ID.
    Korva::Material* materialReference = Make<Korva::Material>(kMaterialClassID, kFontRow);
    builder.MapInstanceID(materialReference->GetInstanceID(), 0, materialRow->pathID);
    StoredMaterial material;
    material.m_Name = kFontRow;
    material.m_Shader = shader;
    material.m_SavedProperties.m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")].m_Texture = texture;
    builder.AddValue(materialRow->pathID, kMaterialClassID, "Material", material);

    Font* font = Make<Font>(kFontClassID, kFontRow);
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontData(fontBytes.data(), fontBytes.size());
    FontNames names;
    names.push_back(KorvaStr(kBuiltinFamily));
    font->SetFontNames(names);
    font->SetFontSize(kBuiltinFontSize);
    font->SetAscent(ascent);
    font->SetLineSpacing(lineSpacing);
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    font->SetMaterial(PPtr<Korva::Material>(materialReference->GetInstanceID()));
    builder.AddObject(fontRow->pathID, *font);

    DestroySingleObject(font);
    DestroySingleObject(materialReference);
    DestroySingleObject(texture);
    DestroySingleObject(shader);
    return true;
}
