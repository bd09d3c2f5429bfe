// The project's default lit shader: the main texture tinted by the colour, lit per pixel in world
// space. The base pass adds the ambient and probe harmonics, the main directional light and, when
// the forward loop has them, four per-vertex lights; each further pixel light adds itself in a
// pass of its own, its falloff, cone and cookie read from the textures the engine binds for the
// light through its light matrix, so that it lights as the deferred path does. The caster
// pass writes depth into a light's shadow map (packed distance for a point light's cube); the
// collector pass turns the main directional light's cascades into the screen-space shadow texture.
// The deferred path draws the normals in the base pass and the texture times the light buffer in
// the final pass; the vertex-lit path lights per vertex.
Shader "Diffuse" {
	Properties {
		_Color ("Main Color", Color) = (1,1,1,1)
		_MainTex ("Base (RGB)", 2D) = "white" {}
	}
	SubShader {
		Tags { "RenderType" = "Opaque" }
		LOD 200
		Pass {
			Name "FORWARD"
			Tags { "LightMode" = "ForwardBase" }
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 korva_SHAr;
uniform vec4 korva_SHAg;
uniform vec4 korva_SHAb;
uniform vec4 korva_SHBr;
uniform vec4 korva_SHBg;
uniform vec4 korva_SHBb;
uniform vec4 korva_SHC;
void main() {
	vec3 n = normalize(worldNormal);
	vec4 n1 = vec4(n, 1.0);
	vec4 q = n.xyzz * n.yzzx;
	vec3 light = vec3(dot(korva_SHAr, n1), dot(korva_SHAg, n1), dot(korva_SHAb, n1));
	light += vec3(dot(korva_SHBr, q), dot(korva_SHBg, q), dot(korva_SHBb, q));
	light += korva_SHC.rgb * (n.x * n.x - n.y * n.y);
	light += _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
" }
				SubProgram "opengl " { Keywords { "VERTEXLIGHT_ON" } "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 korva_SHAr;
uniform vec4 korva_SHAg;
uniform vec4 korva_SHAb;
uniform vec4 korva_SHBr;
uniform vec4 korva_SHBg;
uniform vec4 korva_SHBb;
uniform vec4 korva_SHC;
uniform vec4 korva_4LightPosX0;
uniform vec4 korva_4LightPosY0;
uniform vec4 korva_4LightPosZ0;
uniform vec4 korva_4LightAtten0;
uniform vec4 korva_LightColor0;
uniform vec4 korva_LightColor1;
uniform vec4 korva_LightColor2;
uniform vec4 korva_LightColor3;
void main() {
	vec3 n = normalize(worldNormal);
	vec4 n1 = vec4(n, 1.0);
	vec4 q = n.xyzz * n.yzzx;
	vec3 light = vec3(dot(korva_SHAr, n1), dot(korva_SHAg, n1), dot(korva_SHAb, n1));
	light += vec3(dot(korva_SHBr, q), dot(korva_SHBg, q), dot(korva_SHBb, q));
	light += korva_SHC.rgb * (n.x * n.x - n.y * n.y);
	light += _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
	vec4 toX = korva_4LightPosX0 - worldPos.x;
	vec4 toY = korva_4LightPosY0 - worldPos.y;
	vec4 toZ = korva_4LightPosZ0 - worldPos.z;
	vec4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, vec4(0.000001));
	vec4 ndotl = max(vec4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * inversesqrt(lengthSq));
	vec4 diffuse = ndotl / (1.0 + lengthSq * korva_4LightAtten0);
	light += korva_LightColor0.rgb * diffuse.x + korva_LightColor1.rgb * diffuse.y + korva_LightColor2.rgb * diffuse.z + korva_LightColor3.rgb * diffuse.w;
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
" }
			}
		}
		Pass {
			Name "FORWARD"
			Tags { "LightMode" = "ForwardAdd" }
			ZWrite Off Blend One One
			// The base pass added the fog colour once; an added light fades into the fog as black.
			Fog { Color (0,0,0,0) }
			Program "vp" {
				SubProgram "opengl " { Keywords { "DIRECTIONAL" } "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
void main() {
	vec3 n = normalize(worldNormal);
	vec3 toLight = _WorldSpaceLightPos0.xyz;
	float atten = 1.0;
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
void main() {
	vec3 n = normalize(worldNormal);
	vec3 toLight = _WorldSpaceLightPos0.xyz;
	float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).a;
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "POINT" } "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
void main() {
	vec3 n = normalize(worldNormal);
	vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);
	// The light matrix divides by the range: the falloff texture is indexed by d² / range².
	vec3 inLight = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
	float atten = texture2D(_LightTexture0, vec2(dot(inLight, inLight))).a;
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
void main() {
	vec3 n = normalize(worldNormal);
	vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);
	vec3 inLight = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
	float atten = texture2D(_LightTextureB0, vec2(dot(inLight, inLight))).a * textureCube(_LightTexture0, inLight).a;
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 0.0);
}
#endif
" }
				SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;
#ifdef VERTEX
void main() {
	worldPos = (_Object2World * gl_Vertex).xyz;
	worldNormal = (vec4(gl_Normal, 0.0) * _World2Object).xyz;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
void main() {
	vec3 n = normalize(worldNormal);
	vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);
	vec4 inLight = _LightMatrix0 * vec4(worldPos, 1.0);
	float atten = texture2D(_LightTextureB0, vec2(dot(inLight.xyz, inLight.xyz))).a;
	// w grows along the light's axis: behind the light the cone's mirror image is cut off, and
	// outside the cookie's square (the cone's edge) nothing is lit.
	float inFront = inLight.w > 0.0 ? 1.0 : 0.0;
	vec2 cookieCoord = inLight.xy / max(inLight.w, 0.000001) + 0.5;
	vec2 inside = step(vec2(0.0), cookieCoord) * step(cookieCoord, vec2(1.0));
	atten *= texture2D(_LightTexture0, cookieCoord).a * inFront * inside.x * inside.y;
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 0.0);
}
#endif
" }
			}
		}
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
		Pass {
			Tags { "LightMode" = "PrePassBase" }
			Fog { Mode Off }
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
varying vec3 worldNormal;
#ifdef VERTEX
uniform mat4 _Object2World;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	worldNormal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
void main() {
	gl_FragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
}
#endif
" }
			}
		}
		Pass {
			Tags { "LightMode" = "PrePassFinal" }
			ZWrite Off
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
varying vec2 uv;
varying vec3 shLight;
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _MainTex_ST;
uniform vec4 korva_SHAr;
uniform vec4 korva_SHAg;
uniform vec4 korva_SHAb;
uniform vec4 korva_SHBr;
uniform vec4 korva_SHBg;
uniform vec4 korva_SHBb;
uniform vec4 korva_SHC;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	vec3 n = normalize((_Object2World * vec4(gl_Normal, 0.0)).xyz);
	vec4 n1 = vec4(n, 1.0);
	vec4 q = n.xyzz * n.yzzx;
	shLight = vec3(dot(korva_SHAr, n1), dot(korva_SHAg, n1), dot(korva_SHAb, n1));
	shLight += vec3(dot(korva_SHBr, q), dot(korva_SHBg, q), dot(korva_SHBb, q));
	shLight += korva_SHC.rgb * (n.x * n.x - n.y * n.y);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 _Color;
uniform vec4 _ScreenParams;
void main() {
	vec4 light = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
	// The LDR light buffer holds exp2(-light).
	light = -log2(max(light, vec4(1.0 / 1024.0)));
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * (light.rgb + shLight), albedo.a);
}
#endif
" }
				SubProgram "opengl " { Keywords { "HDR_LIGHT_PREPASS_ON" } "!!GLSL
varying vec2 uv;
varying vec3 shLight;
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _MainTex_ST;
uniform vec4 korva_SHAr;
uniform vec4 korva_SHAg;
uniform vec4 korva_SHAb;
uniform vec4 korva_SHBr;
uniform vec4 korva_SHBg;
uniform vec4 korva_SHBb;
uniform vec4 korva_SHC;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	uv = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
	vec3 n = normalize((_Object2World * vec4(gl_Normal, 0.0)).xyz);
	vec4 n1 = vec4(n, 1.0);
	vec4 q = n.xyzz * n.yzzx;
	shLight = vec3(dot(korva_SHAr, n1), dot(korva_SHAg, n1), dot(korva_SHAb, n1));
	shLight += vec3(dot(korva_SHBr, q), dot(korva_SHBg, q), dot(korva_SHBb, q));
	shLight += korva_SHC.rgb * (n.x * n.x - n.y * n.y);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 _Color;
uniform vec4 _ScreenParams;
void main() {
	vec4 light = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);

	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * (light.rgb + shLight), albedo.a);
}
#endif
" }
			}
		}
		Pass {
			Tags { "LightMode" = "Vertex" }
			Material { Diffuse [_Color] Ambient [_Color] }
			Lighting On
			SetTexture [_MainTex] { Combine texture * primary DOUBLE, texture * primary }
		}
	}
	Fallback Off
}
