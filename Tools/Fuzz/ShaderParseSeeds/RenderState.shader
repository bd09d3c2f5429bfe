Shader "Seeds/RenderState" {
Properties {
  _Color ("Main Color", Color) = (1, 0.5, 0, 1)
  [HideInInspector] [Toggle(FOO)] _Amount ("Amount", Float) = 2.5
  _Shine ("Shininess", Range (0, 2)) = 1.5
  _Cube ("Reflection", Cube) = "" { 2D TexGen CubeReflect Matrix [_Rot] LightmapMode }
}
Category {
  Tags { "Queue" = "Transparent" RenderType = Opaque }
  Blend SrcAlpha OneMinusSrcAlpha
  SubShader {
    LOD 200
    Fog { Mode Exp2 Color (0.5, 0.5, 0.5, 1) Range 1, 10 Density 0.5 }
    Pass {
      Name "first"
      ZTest Off ZWrite Off Cull Front ColorMask RGB AlphaTest Greater [_Cutoff] Offset -1, [_Units]
      Stencil { Ref 2 Comp Equal Pass Replace ReadMask [_RM] CompBack Less ZFailFront IncrWrap }
      Material { Diffuse (1, 0, 0, 1) Shininess [_Shininess] }
      BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord0 }
      ColorMaterial AmbientAndDiffuse Lighting On
      SetTexture [_MainTex] { combine texture * primary Double, texture }
      SetTexture [_B] { ConstantColor [_Tint] combine previous lerp(texture) constant }
    }
    GrabPass { Name "base" "_GrabTexture" }
    UsePass "Other/Shader/PASS"
  }
}
Fallback "VertexLit"
Dependency "BaseMapShader" = "Diffuse Base"
CustomEditor "MyEditor"
}
