Shader "Seeds/Programs" {
SubShader { Pass {
  Program "vwp" {
    SubProgram "opengl " {
       Keywords { "DIPECT Vecto 1fp1.0+END" } }
}
}
#LINE 4'
#WARNING sK    Keywords { "DIPECT Vecto 1fp1.0+END" } }
}
}
#LINE 444444444444444444444444444444444444444444444444444444444444444444444444444444444'
#WA?NING sKKKKKKKKKKKKKKKKKywort] LigR}
