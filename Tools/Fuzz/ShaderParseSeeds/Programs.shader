Shader "Seeds/Programs" {
SubShader { Pass {
  Program "vp" {
    SubProgram "opengl " {
      Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
      Bind "vertex" Vertex
      Vector 3 [_Color]
      VectorInt 0 [_Counts] 2
      Matrix 4 [_Rows] 3
      ConstBuffer "PerDraw" 64
      Vector 5 [_InBuffer]
      BindCB "PerDraw" 1
      SetBuffer 2 [_Buffer]
      SetTexture [_MainTex] 2D
      SetTexture 3 [_Cube] CUBE 5
      "!!ARBvp1.0 END"
    }
    SubProgram "d3d9 " { "vs_2_0" }
  }
  Program "fp" { SubProgram { "!!ARBfp1.0 END" } }
}
}
#LINE 40
#WARNING seeds warn here
/* a /* nested */ comment */
}
