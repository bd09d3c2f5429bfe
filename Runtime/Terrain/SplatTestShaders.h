// The splat pass shaders the terrain GL tests draw with: the first pass blends layers 0 and 1 by
// the alpha map's red and green at the terrain's own coordinates; the add pass draws nothing.
#pragma once

namespace SplatTestShaders
{
inline constexpr char kFirstPassShader[] = R"(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
Properties {
  _Control ("Control", 2D) = "red" {}
  _Splat0 ("Layer 0", 2D) = "white" {} _Splat1 ("Layer 1", 2D) = "white" {} _Splat2 ("Layer 2", 2D) = "white" {} _Splat3 ("Layer 3", 2D) = "white" {}
  _MainTex ("Base", 2D) = "white" {}
}
SubShader { Tags { "SplatCount" = "4" } Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 terrainUV;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; terrainUV = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
varying vec2 terrainUV;
void main() { vec4 weights = texture2D(_Control, terrainUV); gl_FragColor = vec4(weights.r * texture2D(_Splat0, terrainUV).rgb + weights.g * texture2D(_Splat1, terrainUV).rgb, 1.0); }
#endif
" } } } }
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"
Dependency "BaseMapShader" = "Diffuse"
})";
inline constexpr char kAddPassShader[] = R"(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" { SubShader { Tags { "SplatCount" = "4" } Pass { } } })";
} // namespace SplatTestShaders
