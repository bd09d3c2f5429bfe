// Lens flare elements: camera-space quads whose vertex colour tints their image of the flare
// texture, added over the frame. Flares lie over everything, so depth is neither tested nor
// written, and alpha is left as it is.
Shader "Hidden/Internal-Flare" {
	SubShader {
		Tags { "RenderType" = "Overlay" }
		Pass {
			ZWrite Off ZTest Always Cull Off
			Fog { Mode Off }
			Blend One One
			ColorMask RGB
			Program "vp" {
				SubProgram "opengl " {
"!!GLSL
#ifdef VERTEX
varying vec4 tint;
varying vec2 uv;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	tint = gl_Color;
	uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _FlareTexture;
varying vec4 tint;
varying vec2 uv;
void main() {
	gl_FragColor = texture2D(_FlareTexture, uv) * tint;
}
#endif
"
				}
			}
		}
	}
	Fallback Off
}
