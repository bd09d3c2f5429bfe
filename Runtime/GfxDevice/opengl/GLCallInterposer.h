// The GL call counter's entry points: each GL function the engine calls is defined here, counts
// itself and calls the GL library's function of the same name. Definitions in the program take
// precedence over the shared library's, so the engine's calls come here. Include this from
// exactly one source file of a test or benchmark program; never from engine code.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/opengl/GLCallLog.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"

namespace GLCallLog
{
namespace
{
bool gRecording = false;
int gTotal = 0;
std::map<std::string, int>& Counts()
{
    static std::map<std::string, int> counts;
    return counts;
}
std::map<std::string, std::vector<std::vector<intptr_t>>>& ArgumentLog()
{
    static std::map<std::string, std::vector<std::vector<intptr_t>>> arguments;
    return arguments;
}
std::map<std::string, int>& Failures()
{
    static std::map<std::string, int> failures;
    return failures;
}
}

void Start()
{
    Counts().clear();
    ArgumentLog().clear();
    gTotal = 0;
    gRecording = true;
}

const std::vector<std::vector<intptr_t>>& Arguments(const char* name)
{
    return ArgumentLog()[name];
}

void RecordArguments(const char* name, std::vector<intptr_t> arguments)
{
    if (gRecording)
        ArgumentLog()[name].push_back(std::move(arguments));
}

void FailNext(const char* name)
{
    ++Failures()[name];
}

bool ConsumeFailure(const char* name)
{
    const auto found = Failures().find(name);
    if (found == Failures().end() || found->second == 0)
        return false;
    --found->second;
    return true;
}

void Stop()
{
    gRecording = false;
}

int Count(const char* name)
{
    const auto found = Counts().find(name);
    return found != Counts().end() ? found->second : 0;
}

int Total()
{
    return gTotal;
}

void Record(const char* name)
{
    if (!gRecording)
        return;
    ++gTotal;
    ++Counts()[name];
}
}

// The library's function is looked up past this program, once per entry point.
#define KORVA_COUNTED_GL(ret, name, params, args) \
    extern "C" ret name params \
    { \
        typedef ret(*Function) params; \
        static const Function real = (Function)dlsym(RTLD_NEXT, #name); \
        GLCallLog::Record(#name); \
        return real args; \
    }

KORVA_COUNTED_GL(void, glActiveTexture, (GLenum texture), (texture))
KORVA_COUNTED_GL(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
KORVA_COUNTED_GL(void, glBegin, (GLenum mode), (mode))
KORVA_COUNTED_GL(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
KORVA_COUNTED_GL(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
KORVA_COUNTED_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
KORVA_COUNTED_GL(void, glBlendEquation, (GLenum mode), (mode))
KORVA_COUNTED_GL(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha))
KORVA_COUNTED_GL(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
KORVA_COUNTED_GL(void, glBlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))
KORVA_COUNTED_GL(void, glBlitFramebuffer, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter), (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))
KORVA_COUNTED_GL(void, glClear, (GLbitfield mask), (mask))
KORVA_COUNTED_GL(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha))
KORVA_COUNTED_GL(void, glClearDepth, (GLclampd depth), (depth))
KORVA_COUNTED_GL(void, glClearStencil, (GLint s), (s))
KORVA_COUNTED_GL(void, glClientActiveTexture, (GLenum texture), (texture))
KORVA_COUNTED_GL(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))
KORVA_COUNTED_GL(void, glColor4fv, (const GLfloat *v), (v))
KORVA_COUNTED_GL(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha))
KORVA_COUNTED_GL(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
KORVA_COUNTED_GL(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *ptr), (size, type, stride, ptr))
KORVA_COUNTED_GL(void, glCullFace, (GLenum mode), (mode))
KORVA_COUNTED_GL(void, glDeleteFramebuffers, (GLsizei n, const GLuint *framebuffers), (n, framebuffers))
KORVA_COUNTED_GL(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))
KORVA_COUNTED_GL(void, glDepthFunc, (GLenum func), (func))
KORVA_COUNTED_GL(void, glDepthMask, (GLboolean flag), (flag))
KORVA_COUNTED_GL(void, glDisable, (GLenum cap), (cap))
KORVA_COUNTED_GL(void, glDisableClientState, (GLenum cap), (cap))
KORVA_COUNTED_GL(void, glDisableVertexAttribArray, (GLuint index), (index))
KORVA_COUNTED_GL(void, glEnable, (GLenum cap), (cap))
KORVA_COUNTED_GL(void, glEnableClientState, (GLenum cap), (cap))
KORVA_COUNTED_GL(void, glEnableVertexAttribArray, (GLuint index), (index))
KORVA_COUNTED_GL(void, glEnd, (void), ())
KORVA_COUNTED_GL(void, glFinish, (void), ())
KORVA_COUNTED_GL(void, glFogf, (GLenum pname, GLfloat param), (pname, param))
KORVA_COUNTED_GL(void, glFogfv, (GLenum pname, const GLfloat *params), (pname, params))
KORVA_COUNTED_GL(void, glFogi, (GLenum pname, GLint param), (pname, param))
KORVA_COUNTED_GL(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level))
KORVA_COUNTED_GL(void, glFrontFace, (GLenum mode), (mode))
KORVA_COUNTED_GL(void, glGenFramebuffers, (GLsizei n, GLuint *framebuffers), (n, framebuffers))
KORVA_COUNTED_GL(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures))
KORVA_COUNTED_GL(void, glHint, (GLenum target, GLenum mode), (target, mode))
KORVA_COUNTED_GL(void, glLightModelf, (GLenum pname, GLfloat param), (pname, param))
KORVA_COUNTED_GL(void, glLightModelfv, (GLenum pname, const GLfloat *params), (pname, params))
KORVA_COUNTED_GL(void, glLightModeli, (GLenum pname, GLint param), (pname, param))
KORVA_COUNTED_GL(void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))
KORVA_COUNTED_GL(void, glLightfv, (GLenum light, GLenum pname, const GLfloat *params), (light, pname, params))
KORVA_COUNTED_GL(void, glLoadIdentity, (void), ())
KORVA_COUNTED_GL(void, glLoadMatrixf, (const GLfloat *m), (m))
KORVA_COUNTED_GL(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
KORVA_COUNTED_GL(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat *params), (face, pname, params))
KORVA_COUNTED_GL(void, glMatrixMode, (GLenum mode), (mode))
KORVA_COUNTED_GL(void, glMultMatrixf, (const GLfloat *m), (m))
KORVA_COUNTED_GL(void, glMultiTexCoord3f, (GLenum target, GLfloat s, GLfloat t, GLfloat r), (target, s, t, r))
KORVA_COUNTED_GL(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))
KORVA_COUNTED_GL(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid *ptr), (type, stride, ptr))
KORVA_COUNTED_GL(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
KORVA_COUNTED_GL(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
KORVA_COUNTED_GL(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels), (x, y, width, height, format, type, pixels))
KORVA_COUNTED_GL(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
KORVA_COUNTED_GL(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
KORVA_COUNTED_GL(void, glStencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask), (face, func, ref, mask))
KORVA_COUNTED_GL(void, glStencilMask, (GLuint mask), (mask))
KORVA_COUNTED_GL(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
KORVA_COUNTED_GL(void, glStencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass), (face, sfail, dpfail, dppass))
KORVA_COUNTED_GL(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *ptr), (size, type, stride, ptr))
KORVA_COUNTED_GL(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))
KORVA_COUNTED_GL(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat *params), (target, pname, params))
KORVA_COUNTED_GL(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
KORVA_COUNTED_GL(void, glTexGenfv, (GLenum coord, GLenum pname, const GLfloat *params), (coord, pname, params))
KORVA_COUNTED_GL(void, glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param))
KORVA_COUNTED_GL(void, glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *pixels), (target, level, internalFormat, width, height, border, format, type, pixels))
KORVA_COUNTED_GL(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))
KORVA_COUNTED_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
KORVA_COUNTED_GL(void, glUseProgram, (GLuint program), (program))
KORVA_COUNTED_GL(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
KORVA_COUNTED_GL(void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer))
KORVA_COUNTED_GL(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *ptr), (size, type, stride, ptr))
KORVA_COUNTED_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

KORVA_COUNTED_GL(void, glGenBuffers, (GLsizei n, GLuint *buffers), (n, buffers))
KORVA_COUNTED_GL(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers))
KORVA_COUNTED_GL(GLboolean, glUnmapBuffer, (GLenum target), (target))
KORVA_COUNTED_GL(void, glUniform1i, (GLint location, GLint v0), (location, v0))
KORVA_COUNTED_GL(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
KORVA_COUNTED_GL(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
KORVA_COUNTED_GL(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
KORVA_COUNTED_GL(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
KORVA_COUNTED_GL(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value))

// Calls whose integer arguments tests read back.
#define KORVA_LOGGED_GL(ret, name, params, args, logged) \
    extern "C" ret name params \
    { \
        typedef ret(*Function) params; \
        static const Function real = (Function)dlsym(RTLD_NEXT, #name); \
        GLCallLog::Record(#name); \
        GLCallLog::RecordArguments(#name, std::vector<intptr_t> logged); \
        return real args; \
    }

KORVA_LOGGED_GL(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), ({ (intptr_t)mode, (intptr_t)first, (intptr_t)count }))
KORVA_LOGGED_GL(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid *indices), (mode, count, type, indices), ({ (intptr_t)mode, (intptr_t)count, (intptr_t)type, (intptr_t)indices }))
KORVA_LOGGED_GL(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage), ({ (intptr_t)target, (intptr_t)size, (intptr_t)data, (intptr_t)usage }))

// A map the test makes fail returns null, as a driver that cannot map does.
extern "C" void* glMapBuffer(GLenum target, GLenum access)
{
    typedef void* (*Function)(GLenum, GLenum);
    static const Function real = (Function)dlsym(RTLD_NEXT, "glMapBuffer");
    GLCallLog::Record("glMapBuffer");
    if (GLCallLog::ConsumeFailure("glMapBuffer"))
        return nullptr;
    return real(target, access);
}

#undef KORVA_LOGGED_GL
#undef KORVA_COUNTED_GL
