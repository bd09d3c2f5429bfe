// Text of GUI styles: the vertex colour times "_Color", with the alpha of the font's glyph atlas,
// masked by the GUI clip texture at coordinates generated from the position through
// "_GUIClipTextureMatrix"; coordinates off the mask are masked out. Drawn over everything,
// blended by alpha.
Shader "Hidden/Internal-GUITextureClipText" {
	Properties {
		_MainTex ("Font Texture", 2D) = "white" {}
		_Color ("Text Color", Color) = (1, 1, 1, 1)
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
uniform vec4 _Color;
uniform mat4 _GUIClipTextureMatrix;
varying vec4 textColor;
varying vec2 glyphUV;
varying vec2 clipUV;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	textColor = gl_Color * _Color;
	glyphUV = gl_MultiTexCoord0.xy;
	clipUV = (_GUIClipTextureMatrix * (gl_ModelViewMatrix * gl_Vertex)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying vec4 textColor;
varying vec2 glyphUV;
varying vec2 clipUV;
void main() {
	bool onMask = clipUV.x >= 0.0 && clipUV.x <= 1.0 && clipUV.y >= 0.0 && clipUV.y <= 1.0;
	float mask = onMask ? texture2D(_GUIClipTexture, clipUV).a : 0.0;
	gl_FragColor = vec4(textColor.rgb, textColor.a * texture2D(_MainTex, glyphUV).a * mask);
}
#endif
"
				}
			}
		}
	}
	Fallback Off
}
