// Screen-space GUI textures and the bordered texture rectangles of the GUI and of scripts: the
// main texture (scaled to the part a device-enlarged texture fills) times the vertex colour
// doubled, so that a colour of 128 in every channel shows the texture as it is. Drawn over
// everything from both sides, blended by alpha, without depth.
Shader "Hidden/Internal-GUITexture" {
	Properties {
		_MainTex ("Texture", 2D) = "white" {}
	}
	SubShader {
		Tags { "RenderType" = "Overlay" }
		Lighting Off
		Cull Off
		ZTest Always
		ZWrite Off
		Fog { Mode Off }
		Blend SrcAlpha OneMinusSrcAlpha
		Pass {
			Program "vp" {
				SubProgram "opengl " {
"!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec4 tint;
varying vec2 uv;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	tint = gl_Color;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec4 tint;
varying vec2 uv;
void main() {
	gl_FragColor = 2.0 * tint * texture2D(_MainTex, uv);
}
#endif
"
				}
			}
		}
	}
	Fallback Off
}
