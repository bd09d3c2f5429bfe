// Packs the deferred path's depth and world-space normals into the camera depth-normals texture:
// the view-space normal in xy (stereographic) and the linear 0..1 depth in zw (two bytes).
Shader "Hidden/Internal-CombineDepthNormals" {
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			Program "vp" {
				SubProgram "opengl " { "!!GLSL
varying vec2 uv;
#ifdef VERTEX
void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _WorldToCamera;
void main() {
	float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
	vec3 worldNormal = texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;
	// Camera space looks along +z; the encoding wants the normal facing the viewer along +z.
	vec3 n = normalize((_WorldToCamera * vec4(worldNormal, 0.0)).xyz) * vec3(1.0, 1.0, -1.0);
	vec2 normalXY = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
	vec2 depthXY = fract(vec2(1.0, 255.0) * min(depth, 0.999));
	depthXY.x -= depthXY.y / 255.0;
	gl_FragColor = vec4(normalXY, depthXY);
}
#endif
" }
			}
		}
	}
	Fallback Off
}
