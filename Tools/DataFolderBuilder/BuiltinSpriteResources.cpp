// The default sprite shader's text and the objects of the "Sprites-Default.shader" and
// "Sprites-Default.mat" rows of the built-in resources file.
#include "Tools/DataFolderBuilder/BuiltinSpriteResources.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
const char kSpriteShaderRow[] = "Sprites-Default.shader";
const char kSpriteMaterialRow[] = "Sprites-Default.mat";
}

// Sprites are drawn in the transparent queue without depth writes or culling (they are seen from
// both sides); the texture comes from each renderer's property block, the tint from the vertex
// colour times the material's colour, and colours leave premultiplied by their alpha.
const char kSpriteDefaultShaderText[] = R"(Shader "Sprites/Default" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Cull Off
    Lighting Off
    ZWrite Off
    Fog { Mode Off }
    Blend One OneMinusSrcAlpha
    Pass {
        Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _Color;
varying vec4 spriteColor;
varying vec2 spriteUV;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    spriteColor = gl_Color * _Color;
    spriteUV = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec4 spriteColor;
varying vec2 spriteUV;
void main() {
    vec4 color = texture2D(_MainTex, spriteUV) * spriteColor;
    gl_FragColor = vec4(color.rgb * color.a, color.a);
}
#endif
" } }
    }
}
})";

bool IsDefaultSpriteResource(const char* rowName)
{
    return strcmp(rowName, kSpriteShaderRow) == 0 || strcmp(rowName, kSpriteMaterialRow) == 0;
}

bool AddDefaultSpriteResources(DataFileBuilder& builder)
{
    const BuiltinResourceManager::Resource* shaderRow = FindBuiltinResourceRow(kSpriteShaderRow, kShaderClassID);
    const BuiltinResourceManager::Resource* materialRow = FindBuiltinResourceRow(kSpriteMaterialRow, kMaterialClassID);
    if (shaderRow == nullptr || materialRow == nullptr)
        return false;
    Shader* shader = ProduceBuiltinResource<Shader>(kShaderClassID);
    shader->SetName(kSpriteShaderRow);
    shader->SetScript(KorvaStr(kSpriteDefaultShaderText));
    // The shader is added first: the material's reference to it is written as its row.
    builder.AddObject(shaderRow->pathID, *shader);
    Korva::Material* material = ProduceBuiltinResource<Korva::Material>(kMaterialClassID);
    material->SetName(kSpriteMaterialRow);
    material->SetShader(shader);
    builder.AddObject(materialRow->pathID, *material);
    DestroySingleObject(material);
    DestroySingleObject(shader);
    return true;
}
