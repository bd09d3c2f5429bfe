// The OpenGL declarations of the back end: the compatibility profile with its extension
// constants. The device calls the core names of entry points, which the GL library links directly.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
