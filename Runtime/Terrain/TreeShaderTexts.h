// Tree shaders in the engine's shader language, for the content of tests and benchmarks that draw
// trees: the billboard shader that turns each tree's corners into a quad facing the atlas camera
// and blends the atlas over the scene, a bark and a leaf shader for mesh trees (red, scaled and
// bent as the pass asks), and the picture shader they name as their "BillboardShader" (green).
#pragma once

#include <string>

namespace TreeShaderTexts
{
const char kBillboardTree[] = R"(Shader "Hidden/TerrainEngine/BillboardTree" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Tags { "Queue" = "Transparent" } Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _TreeBillboardCameraRight;
uniform vec4 _TreeBillboardCameraUp;
varying vec2 billboardUV;
varying vec4 billboardColor;
void main()
{
    vec3 position = gl_Vertex.xyz + _TreeBillboardCameraRight.xyz * gl_MultiTexCoord1.x + _TreeBillboardCameraUp.xyz * gl_MultiTexCoord1.y;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 1.0);
    billboardUV = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    billboardColor = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 billboardUV;
varying vec4 billboardColor;
void main()
{
    vec4 c = texture2D(_MainTex, billboardUV);
    gl_FragColor = vec4(c.rgb * billboardColor.rgb, c.a);
}
#endif
" } } } } })";

// What the atlas camera paints for a tree: plain green where the mesh is.
const char kTreePicture[] = R"(Shader "Hidden/TreeTestBillboard" {
Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _HalfOverCutoff ("Half over cut-off", Float) = 1 }
SubShader { Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" } } } } })";

// Mesh trees: red times "_Color", the mesh scaled by "_Scale" and turned by the bend matrix.
const char kTreeMeshProgram[] = R"( {
Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _Cutoff ("Cut-off", Float) = 0.5 }
SubShader { Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _Scale;
uniform mat4 _TerrainEngineBendTree;
void main()
{
    vec4 v = _TerrainEngineBendTree * vec4(gl_Vertex.xyz * _Scale.xyz, 1.0);
    gl_Position = gl_ModelViewProjectionMatrix * vec4(v.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform float _Cutoff;
void main()
{
    if (_Color.a < _Cutoff * CUTOFF_SCALE) discard;
    gl_FragColor = vec4(_Color.r, 0.0, 0.0, 1.0);
}
#endif
" } } } }
Dependency "BillboardShader" = "Hidden/TreeTestBillboard" })";

inline std::string TreeMeshShader(const char* name, const char* cutoffScale)
{
    std::string program = kTreeMeshProgram;
    const std::string marker = "CUTOFF_SCALE";
    program.replace(program.find(marker), marker.size(), cutoffScale);
    return std::string("Shader \"") + name + "\"" + program;
}
// The bark never cuts out; leaves cut out below half the cut-off.
inline std::string Bark() { return TreeMeshShader("Nature/Tree Test Bark", "0.0"); }
inline std::string Leaf() { return TreeMeshShader("Nature/Tree Test Leaf", "0.5"); }
}
