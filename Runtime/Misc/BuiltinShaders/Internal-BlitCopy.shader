// Copies a texture onto the target unchanged: the player stretches a full-screen frame rendered
// at a smaller size over the display with it (bilinear through the texture's own filtering).
Shader "Hidden/BlitCopy" {
	Properties {
		_MainTex ("Texture", any) = "" {}
	}
	SubShader {
		Pass {
			ZTest Always Cull Off ZWrite Off
			Fog { Mode Off }
			Blend Off
			SetTexture [_MainTex] { combine texture }
		}
	}
	Fallback Off
}
