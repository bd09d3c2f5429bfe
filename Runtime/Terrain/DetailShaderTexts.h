// The three detail shaders in the engine's shader language, for the content of tests that draw
// terrains: billboard grass expanded towards the camera, vertex-lit meshes, waving meshes. Each
// cuts out below "_Cutoff" and tints the atlas by the vertex colour.
#pragma once

#include <string>

namespace DetailShaderTexts
{
const char kBillboard[] = R"(Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
Properties { _MainTex ("Base", 2D) = "white" {} _Cutoff ("Cutoff", Float) = 0.5 }
SubShader { Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
attribute vec4 TANGENT;
uniform vec4 _CameraRight;
uniform vec4 _CameraUp;
uniform vec4 _CameraPosition;
uniform vec4 _WaveAndDistance;
varying vec2 detailUV;
varying vec4 detailColor;
void main()
{
    vec3 position = gl_Vertex.xyz + TANGENT.x * _CameraRight.xyz + TANGENT.y * _CameraUp.xyz;
    vec3 offset = gl_Vertex.xyz - _CameraPosition.xyz;
    float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 1.0);
    detailUV = gl_MultiTexCoord0.xy;
    detailColor = vec4(gl_Color.rgb, fade);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _Cutoff;
varying vec2 detailUV;
varying vec4 detailColor;
void main()
{
    vec4 c = texture2D(_MainTex, detailUV);
    if (c.a * detailColor.a < _Cutoff) discard;
    gl_FragColor = vec4(c.rgb * detailColor.rgb * 2.0, 1.0);
}
#endif
" } } } } })";

// The mesh modes share one program; the wave amount is 0 for vertex-lit.
const char kMeshShaderBody[] = R"(Properties { _MainTex ("Base", 2D) = "white" {} _Cutoff ("Cutoff", Float) = 0.5 }
SubShader { Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _WaveAndDistance;
varying vec2 detailUV;
varying vec4 detailColor;
void main()
{
    vec4 v = gl_Vertex;
    v.x += sin(_WaveAndDistance.x + v.z) * _WaveAndDistance.z * 0.01 * gl_Color.a;
    gl_Position = gl_ModelViewProjectionMatrix * v;
    detailUV = gl_MultiTexCoord0.xy;
    detailColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _Cutoff;
varying vec2 detailUV;
varying vec4 detailColor;
void main()
{
    vec4 c = texture2D(_MainTex, detailUV);
    if (c.a < _Cutoff) discard;
    gl_FragColor = vec4(c.rgb * detailColor.rgb * 2.0, 1.0);
}
#endif
" } } } } })";

inline std::string MeshShader(const char* name)
{
    return std::string("Shader \"") + name + "\" {\n" + kMeshShaderBody;
}
inline std::string VertexLit() { return MeshShader("Hidden/TerrainEngine/Details/Vertexlit"); }
inline std::string Waving() { return MeshShader("Hidden/TerrainEngine/Details/WavingDoublePass"); }

// Ground of one grey (a GLSL float, "0.2") under a name the terrain's splat materials look for.
inline std::string GroundShader(const char* name, const char* grey)
{
    return std::string("Shader \"") + name + R"(" { Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4()" + grey + ", " + grey + ", " + grey + R"(, 1.0); }
#endif
" } } } } })";
}

// The ground under every splat shader name and the three detail shaders, made in the scene and
// given to its script mapper.
template<class Scene>
void AddTerrainShaders(Scene& scene, const char* groundGrey)
{
    for (const char* name : { "Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" })
        scene.mapper->AddShader(*scene.MakeShader(GroundShader(name, groundGrey)));
    for (const std::string& text : { std::string(kBillboard), VertexLit(), Waving() })
        scene.mapper->AddShader(*scene.MakeShader(text));
}
} // namespace DetailShaderTexts
