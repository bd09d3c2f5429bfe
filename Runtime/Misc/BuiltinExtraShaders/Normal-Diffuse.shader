// Lambert diffuse: a texture times a colour, lit per pixel through the rendering path's passes.
Shader "Diffuse" {
	Properties {
		_Color ("Main Color", Color) = (1,1,1,1)
		_MainTex ("Base (RGB)", 2D) = "white" {}
	}
	SubShader {
		Tags { "RenderType" = "Opaque" }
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
