// Halos: camera-facing discs in their vertex colour, faded towards the rim by the alpha of the
// halo fall-off texture and added over the frame. Geometry in front hides them; they write no
// depth, and alpha is left as it is.
Shader "Hidden/Internal-Halo" {
	SubShader {
		Tags { "RenderType" = "Overlay" }
		Pass {
			ZWrite Off Cull Off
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
uniform sampler2D _HaloFalloff;
varying vec4 tint;
varying vec2 uv;
void main() {
	gl_FragColor = tint * texture2D(_HaloFalloff, uv).a;
}
#endif
"
				}
			}
		}
	}
	Fallback Off
}
