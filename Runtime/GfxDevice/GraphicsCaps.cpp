// The capability record, the OpenGL version parse and the GPU support test.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/Word.h"

namespace
{
GraphicsCaps gGraphicsCaps;

std::string GLString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// "4.5 (Compatibility Profile) Mesa 22.3.6" gives 45; a text without a version gives 0.
int ParseGLVersion(const std::string& text)
{
    int major = 0;
    int minor = 0;
    if (sscanf(text.c_str(), "%d.%d", &major, &minor) != 2)
        return 0;
    if (major < 0 || minor < 0 || minor > 9)
        return 0;
    return major * 10 + minor;
}
}

GraphicsCaps& GetGraphicsCaps()
{
    return gGraphicsCaps;
}

void GraphicsCaps::InitGL()
{
    rendererString = GLString(GL_RENDERER);
    vendorString = GLString(GL_VENDOR);
    driverVersionString = GLString(GL_VERSION);
    glVersion = ParseGLVersion(driverVersionString);
    extensions = " " + GLString(GL_EXTENSIONS) + " ";
    hasGLSL = HasExtension("GL_ARB_shading_language_100") || glVersion >= 20;
    renderer = kGfxRendererOpenGL;
    isDeviceMade = true;
}

bool GraphicsCaps::HasExtension(const char* name) const
{
    return extensions.find(std::string(" ") + name + " ") != std::string::npos;
}

std::string GraphicsCaps::CheckGPUSupported() const
{
    if (renderer != kGfxRendererOpenGL)
        return std::string();
    const char* name = rendererString.c_str();
    if (glVersion <= 11)
        return Format("OpenGL 1.2 is required. Your GPU (%s) only supports OpenGL %i.%i", name, glVersion / 10, glVersion % 10);
    if (!hasGLSL)
        return Format("OpenGL GLSL support is required. Your GPU (%s) does not support it", name);
    if (!HasExtension("GL_ARB_vertex_program") || !HasExtension("GL_ARB_fragment_program"))
        return Format("OpenGL vertex/fragment program support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 15 && !HasExtension("GL_ARB_vertex_buffer_object"))
        return Format("OpenGL vertex buffer support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 13 && !HasExtension("GL_ARB_multitexture"))
        return Format("OpenGL multitexture support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 13 && !HasExtension("GL_ARB_texture_cube_map"))
        return Format("OpenGL cubemap support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 13 && !HasExtension("GL_ARB_texture_env_dot3"))
        return Format("OpenGL dot3 combiner support is required. Your GPU (%s) does not support it", name);
    return std::string();
}
