// The project's default lit shader: the main texture tinted by the colour, lit per pixel in world
// space. The base pass adds the ambient and probe harmonics, the main directional light and, when
// the forward loop has them, four per-vertex lights; each further pixel light adds itself in a
// pass of its own, its falloff read from the light matrix (directional lights have none).
// The deferred path draws the normals in the base pass and the texture times
// the light buffer in the final pass; the vertex-lit path lights per vertex.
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
uniform mat4 _LightMatrix0;
void main() {
	vec3 n = normalize(worldNormal);
	// w is 0 for a directional light (xyz its direction), 1 for a point or spot light.
	vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w);
	vec3 inLight = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
	float atten = mix(1.0, max(0.0, 1.0 - dot(inLight, inLight)), _WorldSpaceLightPos0.w);
	vec4 albedo = texture2D(_MainTex, uv) * _Color;
	gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 0.0);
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
