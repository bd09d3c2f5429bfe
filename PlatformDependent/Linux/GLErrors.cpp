// The GL error report, with the utility library's texts for the error codes.
#include "PlatformDependent/Linux/GLErrors.h"

#include <GL/glu.h>

#include <string>

#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Logs pending GL errors one by one until the reader returns GL_NO_ERROR or the count passes this
// limit, without which a reader that keeps returning errors would never let the call end.
const int kMaxReportedGLErrors = 10;

unsigned int ReadGLError()
{
    return glGetError();
}
}

void CheckOpenGLError(const char* prefix, const char* file, long line, GLErrorReader readError)
{
    if (readError == nullptr)
        readError = &ReadGLError;
    int reported = 0;
    for (unsigned int error = readError(); error != GL_NO_ERROR; error = readError())
    {
        std::string text;
        if (prefix != nullptr)
        {
            text = prefix;
            text += ": ";
        }
        // The library returns null for a code it does not know; the code's hex value is logged
        // then.
        const GLubyte* description = gluErrorString(error);
        if (description != nullptr)
            text += reinterpret_cast<const char*>(description);
        else
            text += Format("unknown error 0x%x", error);
        DebugStringToFile(text.c_str(), 0, file, (int)line, kAssert);
        // The count is raised after logging, so the eleventh error is logged before 11 > 10 ends
        // the call.
        if (++reported > kMaxReportedGLErrors)
        {
            printf_console("GL: error count exceeds %i, stop reporting errors\n", kMaxReportedGLErrors);
            return;
        }
    }
}
