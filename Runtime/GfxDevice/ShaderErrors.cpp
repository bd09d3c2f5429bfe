// The sorted error set of a shader and its log lines.
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Log modes of shader messages: reported like asset import problems, without a stack trace.
const int kShaderWarningLogMode = kDontExtractStacktrace | kAssetImportWarning | kLog;
const int kShaderErrorLogMode = kDontExtractStacktrace | kAssetImportError | kLog;
const size_t kShaderErrorTextSize = 10240;
}

void ShaderErrors::AddShaderError(const KorvaStr& message, int line, bool warning, bool programError)
{
    AddShaderError(message, KorvaStr(), line, warning, programError);
}

void ShaderErrors::AddShaderError(const KorvaStr& message, const KorvaStr& messageDetails, int line, bool warning, bool programError)
{
    // The set ignores an insert whose line and message are already there, even if the details or
    // flags differ.
    m_Errors.insert(ShaderError { message, messageDetails, line, warning, programError });
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        if (!error.warning)
            return true;
    }
    return false;
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // advances by itself only past entries it keeps.
        if (!it->programError)
            it = m_Errors.erase(it);
        else
            ++it;
    }
}

void ShaderErrors::LogErrors(const char* shaderName, const char* fileName, const void*, int instanceID) const
{
    char text[kShaderErrorTextSize];
    for (const ShaderError& error : m_Errors)
    {
        // snprintf returns the length the whole text would need, or a negative value on failure.
        // Each later part is therefore added only if the text so far fitted: a message needing
        // 12000 characters is cut to the buffer, gets no line number or details, and is still
        // logged.
        int length = snprintf(text, sizeof(text), "Shader %s in '%s': %s", error.warning ? "warning" : "error", shaderName, error.message.c_str());
        if (length >= 0 && (size_t)length < sizeof(text) && error.line >= 0)
            length += snprintf(text + length, sizeof(text) - length, " at line %i", error.line);
        // The length already includes the line number, if one was written, so the details follow
        // it after a blank line.
        if (length >= 0 && (size_t)length < sizeof(text) && !error.messageDetails.empty())
            snprintf(text + length, sizeof(text) - length, "\n\n%s", error.messageDetails.c_str());
        DebugStringToFile(text, 0, fileName, error.line, error.warning ? kShaderWarningLogMode : kShaderErrorLogMode, instanceID, instanceID);
    }
}
