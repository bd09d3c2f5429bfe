// The screen-space shadow term of a directional light: each pixel's world position from the
// camera depth and the per-vertex view ray to the far plane, looked up in its cascade of the
// shadow map. Written like the receivers' collector passes, so the screen blur reads it alike.
Shader "Hidden/Internal-PrePassCollectShadows" {
	Properties {
		_ShadowMapTexture ("", any) = "" {}
	}
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			Program "vp" {
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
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
uniform vec4 _ProjectionParams;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightShadowData;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
vec2 EncodeFloatRG(float v) { vec2 e = fract(vec2(1.0, 255.0) * v); e.x -= e.y / 255.0; return e; }
void main() {
	// The ray reaches the far plane: scaled by the 0..1 linear depth it ends on the surface.
	float depth01 = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
	vec3 viewPos = ray * depth01;
	float viewDepth = viewPos.z;
	vec4 world = _CameraToWorld * vec4(viewPos, 1.0);
	vec4 weights = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
	vec3 coord = (_World2Shadow * world).xyz * weights.x + (_World2Shadow1 * world).xyz * weights.y
		+ (_World2Shadow2 * world).xyz * weights.z + (_World2Shadow3 * world).xyz * weights.w;
	float shadow = max((texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0), _LightShadowData.x);
	// Shadows fade out towards the end of the shadow distance.
	shadow = clamp(shadow + clamp(viewDepth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
	// Attenuation in red, the linear depth for the blur in green and blue.
	gl_FragColor = vec4(shadow, EncodeFloatRG(min(viewDepth * _ProjectionParams.w, 0.999)), 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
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
uniform sampler2DShadow _ShadowMapTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightShadowData;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
vec2 EncodeFloatRG(float v) { vec2 e = fract(vec2(1.0, 255.0) * v); e.x -= e.y / 255.0; return e; }
void main() {
	// The ray reaches the far plane: scaled by the 0..1 linear depth it ends on the surface.
	float depth01 = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
	vec3 viewPos = ray * depth01;
	float viewDepth = viewPos.z;
	vec4 world = _CameraToWorld * vec4(viewPos, 1.0);
	vec4 weights = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
	vec3 coord = (_World2Shadow * world).xyz * weights.x + (_World2Shadow1 * world).xyz * weights.y
		+ (_World2Shadow2 * world).xyz * weights.z + (_World2Shadow3 * world).xyz * weights.w;
	float shadow = max(shadow2D(_ShadowMapTexture, coord).r, _LightShadowData.x);
	// Shadows fade out towards the end of the shadow distance.
	shadow = clamp(shadow + clamp(viewDepth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
	// Attenuation in red, the linear depth for the blur in green and blue.
	gl_FragColor = vec4(shadow, EncodeFloatRG(min(viewDepth * _ProjectionParams.w, 0.999)), 0.0);
}
#endif
" }
			}
		}
	}
	Fallback Off
}
