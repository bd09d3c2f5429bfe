// One light of the deferred lighting pass: the surface position from the camera depth and the
// view ray, its normal from the normals buffer, and the light's diffuse term, attenuated by the
// collected screen-space shadow (directional), the shadow map (spot) or the cube map of caster
// distances (point). LDR buffers start white and multiply in exp2(-light), so that the final
// pass reads -log2 of the buffer; HDR buffers start black and add the light.
Shader "Hidden/Internal-PrePassLighting" {
	Properties {
		_LightTexture0 ("", any) = "" {}
		_LightTextureB0 ("", 2D) = "" {}
		_ShadowMapTexture ("", any) = "" {}
	}
	SubShader {
		Pass {
			ZWrite Off
			Fog { Mode Off }
			Blend DstColor Zero
		Program "vp" {
			SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// In front of the light w is negative; behind it the cone's mirror image is cut off.
	vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
	atten *= texture2DProj(_LightTexture0, cookieCoord).a * step(cookieCoord.w, 0.0);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2DShadow _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// In front of the light w is negative; behind it the cone's mirror image is cut off.
	vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
	atten *= texture2DProj(_LightTexture0, cookieCoord).a * step(cookieCoord.w, 0.0);
	vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
	atten *= max(shadow2DProj(_ShadowMapTexture, shadowCoord).r, _LightShadowData.x);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// In front of the light w is negative; behind it the cone's mirror image is cut off.
	vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
	atten *= texture2DProj(_LightTexture0, cookieCoord).a * step(cookieCoord.w, 0.0);
	vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
	atten *= max((texture2DProj(_ShadowMapTexture, shadowCoord).r < shadowCoord.z / shadowCoord.w ? 0.0 : 1.0), _LightShadowData.x);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "DIRECTIONAL" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = -_LightDir.xyz;
	float atten = 1.0;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = -_LightDir.xyz;
	// The shadow term this light collected into the screen.
	float atten = texture2D(_ShadowMapTexture, uv).r;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = -_LightDir.xyz;
	float atten = 1.0;
	atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).a;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// The caster pass stored the distance to the light over its range, packed into four
	// channels; 3% of bias keeps lit surfaces from shadowing themselves.
	vec3 fromLight = worldPos - _LightPositionRange.xyz;
	float casterDistance = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
	atten *= casterDistance < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).a;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).a;
	// The caster pass stored the distance to the light over its range, packed into four
	// channels; 3% of bias keeps lit surfaces from shadowing themselves.
	vec3 fromLight = worldPos - _LightPositionRange.xyz;
	float casterDistance = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
	atten *= casterDistance < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = exp2(-light);
}
#endif
" }
		}
		}
		Pass {
			ZWrite Off
			Fog { Mode Off }
			Blend One One
		Program "vp" {
			SubProgram "opengl " { Keywords { "SPOT" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// In front of the light w is negative; behind it the cone's mirror image is cut off.
	vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
	atten *= texture2DProj(_LightTexture0, cookieCoord).a * step(cookieCoord.w, 0.0);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2DShadow _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// In front of the light w is negative; behind it the cone's mirror image is cut off.
	vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
	atten *= texture2DProj(_LightTexture0, cookieCoord).a * step(cookieCoord.w, 0.0);
	vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
	atten *= max(shadow2DProj(_ShadowMapTexture, shadowCoord).r, _LightShadowData.x);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// In front of the light w is negative; behind it the cone's mirror image is cut off.
	vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
	atten *= texture2DProj(_LightTexture0, cookieCoord).a * step(cookieCoord.w, 0.0);
	vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
	atten *= max((texture2DProj(_ShadowMapTexture, shadowCoord).r < shadowCoord.z / shadowCoord.w ? 0.0 : 1.0), _LightShadowData.x);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "DIRECTIONAL" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = -_LightDir.xyz;
	float atten = 1.0;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = -_LightDir.xyz;
	// The shadow term this light collected into the screen.
	float atten = texture2D(_ShadowMapTexture, uv).r;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = -_LightDir.xyz;
	float atten = 1.0;
	atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).a;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	// The caster pass stored the distance to the light over its range, packed into four
	// channels; 3% of bias keeps lit surfaces from shadowing themselves.
	vec3 fromLight = worldPos - _LightPositionRange.xyz;
	float casterDistance = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
	atten *= casterDistance < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT_COOKIE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).a;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
			SubProgram "opengl " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLSL
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec3 ray;
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	// Meshes: the view-space position with z turned forward; quads carry the ray as normal.
	vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
	ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec3 ray;
void main() {
	vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
	float depth = texture2D(_CameraDepthTexture, uv).r;
	float eyeDepth = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
	vec3 viewPos = ray * (eyeDepth / ray.z);
	vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
	vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
	vec3 toLight = _LightPos.xyz - worldPos;
	float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
	toLight = normalize(toLight);
	atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).a;
	// The caster pass stored the distance to the light over its range, packed into four
	// channels; 3% of bias keeps lit surfaces from shadowing themselves.
	vec3 fromLight = worldPos - _LightPositionRange.xyz;
	float casterDistance = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
	atten *= casterDistance < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
	float diffuse = max(0.0, dot(normal, toLight)) * atten;
	vec4 light = vec4(_LightColor.rgb * diffuse, 0.0);
	gl_FragColor = light;
}
#endif
" }
		}
		}
	}
	Fallback Off
}
