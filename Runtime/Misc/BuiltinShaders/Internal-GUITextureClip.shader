// Backgrounds, images, carets and selections of the immediate-mode GUI: the main texture times
// the vertex colour, masked by the GUI clip texture at coordinates generated from the position
// through "_GUIClipTextureMatrix". Coordinates off the mask (or not numbers at all, from a clip
// rectangle without area) are masked out. Drawn over everything, blended by alpha.
Shader "Hidden/Internal-GUITextureClip" {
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
uniform mat4 _GUIClipTextureMatrix;
varying vec4 tint;
varying vec2 uv;
varying vec2 clipUV;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	tint = gl_Color;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	clipUV = (_GUIClipTextureMatrix * (gl_ModelViewMatrix * gl_Vertex)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying vec4 tint;
varying vec2 uv;
varying vec2 clipUV;
void main() {
	bool onMask = clipUV.x >= 0.0 && clipUV.x <= 1.0 && clipUV.y >= 0.0 && clipUV.y <= 1.0;
	float mask = onMask ? texture2D(_GUIClipTexture, clipUV).a : 0.0;
	vec4 color = texture2D(_MainTex, uv) * tint;
	gl_FragColor = vec4(color.rgb, color.a * mask);
}
#endif
"
				}
			}
		}
	}
	Fallback Off
}
