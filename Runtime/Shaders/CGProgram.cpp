// CGProgram's program text, name, registration and factory.
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Both strings allocate under the object's own memory label.
CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_CGProgram(KorvaStr::allocator_type(label))
    , m_CGProgramName(KorvaStr::allocator_type(label))
{
}

void CGProgram::SetCGProgram(const KorvaStr& text)
{
    m_CGProgram = text;
    // The whole text is treated as a path, so "a/b" gives the name "b". It is worked out only
    // here, so m_CGProgram must not be changed elsewhere.
    m_CGProgramName = GetLastPathNameComponent(text.c_str(), text.size());
}

KorvaStr CGProgram::GetScriptClassName() const
{
    return m_CGProgramName;
}

IMPLEMENT_CLASS(CGProgram)

IMPLEMENT_REGISTER_CLASS(CGProgram, nullptr, nullptr, nullptr)
