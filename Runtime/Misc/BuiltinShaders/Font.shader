// Text of the built-in font and of fonts without a material of their own: the vertex colour
// (times "_Color") with the alpha of the font's glyph atlas, blended over the frame. Text is seen
// from both sides and writes no depth.
Shader "GUI/Text Shader" {
	Properties {
		_MainTex ("Font Texture", 2D) = "white" {}
		_Color ("Text Color", Color) = (1, 1, 1, 1)
	}
	SubShader {
		Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
		Lighting Off
		Cull Off
		ZWrite Off
		Fog { Mode Off }
		Blend SrcAlpha OneMinusSrcAlpha
		Pass {
			Program "vp" {
				SubProgram "opengl " {
"!!GLSL
#ifdef VERTEX
uniform vec4 _Color;
varying vec4 textColor;
varying vec2 glyphUV;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	textColor = gl_Color * _Color;
	glyphUV = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec4 textColor;
varying vec2 glyphUV;
void main() {
	gl_FragColor = vec4(textColor.rgb, textColor.a * texture2D(_MainTex, glyphUV).a);
}
#endif
"
				}
			}
		}
	}
	Fallback Off
}
