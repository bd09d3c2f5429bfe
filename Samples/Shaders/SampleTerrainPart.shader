// The sample's stand-in for the terrain engine's other shaders (its add pass, grass and detail
// meshes, tree billboards), written under each of their names: the built-in files carry none of
// them, and the sample's terrain has one texture layer, no grass and no trees, so they never draw.
Shader "Sample/TerrainPart" {
	Properties {
		_Color ("Main Color", Color) = (1,1,1,1)
		_MainTex ("Base (RGB)", 2D) = "white" {}
	}
	SubShader {
		Tags { "RenderType" = "Opaque" }
		Pass {
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
varying vec2 uv;
#ifdef VERTEX
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() {
	gl_FragColor = texture2D(_MainTex, uv) * _Color;
}
#endif
" }
			}
		}
	}
	Fallback Off
}
