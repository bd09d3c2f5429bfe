// The sample fountain's spray: the particles' colour times the texture, added to the frame
// (bright where drops overlap), in the transparent queue after the opaque scene.
Shader "Sample/Particle" {
	Properties {
		_MainTex ("Particle Texture", 2D) = "white" {}
	}
	SubShader {
		Tags { "Queue" = "Transparent" }
		Pass {
			ZWrite Off Cull Off Blend SrcAlpha One
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
varying vec4 tint;
varying vec2 uv;
#ifdef VERTEX
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	tint = gl_Color;
	uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() {
	gl_FragColor = tint * texture2D(_MainTex, uv);
}
#endif
" }
			}
		}
	}
	Fallback Off
}
