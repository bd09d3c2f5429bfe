// The screen-space shadow term of a directional light: each pixel's world position from the
// camera depth and the per-vertex view ray to the far plane, looked up in the shadow map.
Shader "Hidden/Internal-PrePassCollectShadows" {
	Properties {
		_ShadowMapTexture ("", any) = "" {}
	}
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
varying vec2 uv;
varying vec3 ray;
#ifdef VERTEX
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	uv = gl_MultiTexCoord0.xy;
	ray = gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
void main() {
	float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
	vec3 worldPos = (_CameraToWorld * vec4(ray * depth, 1.0)).xyz;
	vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
	float occluder = texture2D(_ShadowMapTexture, shadowCoord.xy).r;
	float shadow = occluder < shadowCoord.z ? _LightShadowData.x : 1.0;
	gl_FragColor = vec4(shadow);
}
#endif
" }
			}
		}
	}
	Fallback Off
}
