// Softens the collected screen-space shadows: eight taps of a disc scaled by the light's softness,
// keeping only taps at about the centre's depth so shadows do not bleed across edges.
Shader "Hidden/Shadow-ScreenBlur" {
	Properties {
		_MainTex ("Base", 2D) = "white" {}
	}
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 uv;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 korva_ShadowBlurParams;
uniform vec4 _ProjectionParams;
uniform vec4 _BlurOffsets0;
uniform vec4 _BlurOffsets1;
uniform vec4 _BlurOffsets2;
uniform vec4 _BlurOffsets3;
uniform vec4 _BlurOffsets4;
uniform vec4 _BlurOffsets5;
uniform vec4 _BlurOffsets6;
uniform vec4 _BlurOffsets7;
varying vec2 uv;
float DecodeFloatRG(vec2 e) { return dot(e, vec2(1.0, 1.0 / 255.0)); }
void main() {
  vec4 centre = texture2D(_MainTex, uv);
  float depth = DecodeFloatRG(centre.gb);
  // Far surfaces get a smaller disc, and taps across a depth step are left out.
  float radius = clamp(1.0 - depth * _ProjectionParams.z * korva_ShadowBlurParams.y * 0.1, 0.25, 1.0);
  float threshold = korva_ShadowBlurParams.x * 4.0;
  float sum = centre.r;
  float weight = 1.0;
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets0.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets1.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets2.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets3.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets4.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets5.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets6.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  { vec4 tap = texture2D(_MainTex, uv + (_BlurOffsets7.xy) * radius); float w = abs(DecodeFloatRG(tap.gb) - depth) < threshold ? 1.0 : 0.0; sum += tap.r * w; weight += w; }
  gl_FragColor = vec4(sum / weight, centre.gba);
}
#endif
" }
			}
		}
	}
	Fallback Off
}
