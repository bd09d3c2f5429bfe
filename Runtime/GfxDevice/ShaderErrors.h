// ShaderErrors: the errors and warnings of one shader parse, build and program creation, kept
// sorted by line and message without duplicates, and turned into log lines.
#pragma once

#include <set>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"

class ShaderErrors
{
public:
    struct ShaderError
    {
        KorvaStr message;
        KorvaStr messageDetails;
        // -1 when no line applies.
        int line;
        bool warning;
        // Came from GPU program creation; survives ClearNonProgramErrors.
        bool programError;

        // One entry per line and message; the other fields do not take part.
        bool operator<(const ShaderError& other) const
        {
            if (line != other.line)
                return line < other.line;
            return message < other.message;
        }
    };

    typedef std::set<ShaderError, std::less<ShaderError>, stl_allocator<ShaderError, kMemShaderId> > ErrorSet;

    // The first entry added for a line and message stays.
    void AddShaderError(const KorvaStr& message, int line, bool warning, bool programError = false);
    void AddShaderError(const KorvaStr& message, const KorvaStr& messageDetails, int line, bool warning, bool programError = false);
    bool HasErrors() const;
    void ClearNonProgramErrors();
    void Clear() { m_Errors.clear(); }
    // One log line per entry, in order; the context object is not used.
    void LogErrors(const char* shaderName, const char* fileName, const void* context, int instanceID) const;

    const ErrorSet& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }

private:
    ErrorSet m_Errors;
};
