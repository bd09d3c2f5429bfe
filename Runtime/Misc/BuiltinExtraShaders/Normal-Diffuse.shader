// The project's diffuse shader: its shadow passes. The caster pass writes depth into a light's
// shadow map (packed distance for a point light's cube); the collector pass turns the main
// directional light's cascades into the screen-space shadow texture.
Shader "Diffuse" {
	Properties {
		_Color ("Main Color", Color) = (1,1,1,1)
		_MainTex ("Base (RGB)", 2D) = "white" {}
	}
	SubShader {
		Tags { "RenderType" = "Opaque" }
		LOD 200
		Pass {
			Name "ShadowCaster"
			Tags { "LightMode" = "ShadowCaster" }
			Fog { Mode Off }
			ZWrite On ZTest LEqual Cull Off
			// Slope-scaled, so surfaces at a grazing angle to the light do not shadow themselves.
			Offset 1, 1
			Program "vp" {
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#ifdef VERTEX
uniform vec4 korva_LightShadowBias;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  // Casters are pushed away from the light so lit surfaces do not shadow themselves.
  gl_Position.z += korva_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" }
				SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 worldPos;
void main() { worldPos = (_Object2World * gl_Vertex).xyz; gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _LightPositionRange;
varying vec3 worldPos;
vec4 EncodeFloatRGBA(float v) { vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v); e -= e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0); return e; }
// The distance to the light over its range, packed into the four channels.
void main() { gl_FragColor = EncodeFloatRGBA(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999)); }
#endif
" }
			}
		}
		Pass {
			Name "ShadowCollector"
			Tags { "LightMode" = "ShadowCollector" }
			Fog { Mode Off }
			ZWrite On ZTest LEqual
			Program "vp" {
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 worldPos;
varying float viewDepth;
void main() {
  worldPos = (_Object2World * gl_Vertex).xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightShadowData;
uniform vec4 _ProjectionParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform sampler2D _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
vec2 EncodeFloatRG(float v) { vec2 e = fract(vec2(1.0, 255.0) * v); e.x -= e.y / 255.0; return e; }
void main() {
  vec4 weights = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
  vec4 world = vec4(worldPos, 1.0);
  vec3 coord = (_World2Shadow * world).xyz * weights.x + (_World2Shadow1 * world).xyz * weights.y
      + (_World2Shadow2 * world).xyz * weights.z + (_World2Shadow3 * world).xyz * weights.w;
  float lit = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
  float shadow = max(lit, _LightShadowData.x);
  // Shadows fade out towards the end of the shadow distance.
  shadow = clamp(shadow + clamp(viewDepth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  // Attenuation in red, the linear depth for the blur in green and blue.
  gl_FragColor = vec4(shadow, EncodeFloatRG(min(viewDepth * _ProjectionParams.w, 0.999)), 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 worldPos;
varying float viewDepth;
void main() {
  worldPos = (_Object2World * gl_Vertex).xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightShadowData;
uniform vec4 _ProjectionParams;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform sampler2DShadow _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
vec2 EncodeFloatRG(float v) { vec2 e = fract(vec2(1.0, 255.0) * v); e.x -= e.y / 255.0; return e; }
void main() {
  vec4 weights = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
  vec4 world = vec4(worldPos, 1.0);
  vec3 coord = (_World2Shadow * world).xyz * weights.x + (_World2Shadow1 * world).xyz * weights.y
      + (_World2Shadow2 * world).xyz * weights.z + (_World2Shadow3 * world).xyz * weights.w;
  float lit = shadow2D(_ShadowMapTexture, coord).r;
  float shadow = max(lit, _LightShadowData.x);
  // Shadows fade out towards the end of the shadow distance.
  shadow = clamp(shadow + clamp(viewDepth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  // Attenuation in red, the linear depth for the blur in green and blue.
  gl_FragColor = vec4(shadow, EncodeFloatRG(min(viewDepth * _ProjectionParams.w, 0.999)), 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_SPLIT_SPHERES" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 worldPos;
varying float viewDepth;
void main() {
  worldPos = (_Object2World * gl_Vertex).xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightShadowData;
uniform vec4 _ProjectionParams;
uniform vec4 korva_ShadowSplitSpheres0;
uniform vec4 korva_ShadowSplitSpheres1;
uniform vec4 korva_ShadowSplitSpheres2;
uniform vec4 korva_ShadowSplitSpheres3;
uniform vec4 korva_ShadowSplitSqRadii;
uniform sampler2D _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
vec2 EncodeFloatRG(float v) { vec2 e = fract(vec2(1.0, 255.0) * v); e.x -= e.y / 255.0; return e; }
void main() {
  vec3 d0 = worldPos - korva_ShadowSplitSpheres0.xyz;
  vec3 d1 = worldPos - korva_ShadowSplitSpheres1.xyz;
  vec3 d2 = worldPos - korva_ShadowSplitSpheres2.xyz;
  vec3 d3 = worldPos - korva_ShadowSplitSpheres3.xyz;
  vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
  // The first sphere that holds the point.
  vec4 weights = vec4(lessThan(distances, korva_ShadowSplitSqRadii));
  weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
  vec4 world = vec4(worldPos, 1.0);
  vec3 coord = (_World2Shadow * world).xyz * weights.x + (_World2Shadow1 * world).xyz * weights.y
      + (_World2Shadow2 * world).xyz * weights.z + (_World2Shadow3 * world).xyz * weights.w;
  float lit = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? 0.0 : 1.0;
  float shadow = max(lit, _LightShadowData.x);
  // Shadows fade out towards the end of the shadow distance.
  shadow = clamp(shadow + clamp(viewDepth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
  // Attenuation in red, the linear depth for the blur in green and blue.
  gl_FragColor = vec4(shadow, EncodeFloatRG(min(viewDepth * _ProjectionParams.w, 0.999)), 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 worldPos;
varying float viewDepth;
void main() {
  worldPos = (_Object2World * gl_Vertex).xyz;
  viewDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightShadowData;
uniform vec4 _ProjectionParams;
uniform vec4 korva_ShadowSplitSpheres0;
uniform vec4 korva_ShadowSplitSpheres1;
uniform vec4 korva_ShadowSplitSpheres2;
uniform vec4 korva_ShadowSplitSpheres3;
uniform vec4 korva_ShadowSplitSqRadii;
uniform sampler2DShadow _ShadowMapTexture;
varying vec3 worldPos;
varying float viewDepth;
vec2 EncodeFloatRG(float v) { vec2 e = fract(vec2(1.0, 255.0) * v); e.x -= e.y / 255.0; return e; }
void main() {
  vec3 d0 = worldPos - korva_ShadowSplitSpheres0.xyz;
  vec3 d1 = worldPos - korva_ShadowSplitSpheres1.xyz;
  vec3 d2 = worldPos - korva_ShadowSplitSpheres2.xyz;
  vec3 d3 = worldPos - korva_ShadowSplitSpheres3.xyz;
  vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
  // The first sphere that holds the point.
  vec4 weights = vec4(lessThan(distances, korva_ShadowSplitSqRadii));
  weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
  vec4 world = vec4(worldPos, 1.0);
  vec3 coord = (_World2Shadow * world).xyz * weights.x + (_World2Shadow1 * world).xyz * weights.y
      + (_World2Shadow2 * world).xyz * weights.z + (_World2Shadow3 * world).xyz * weights.w;
  float lit = shadow2D(_ShadowMapTexture, coord).r;
  float shadow = max(lit, _LightShadowData.x);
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
