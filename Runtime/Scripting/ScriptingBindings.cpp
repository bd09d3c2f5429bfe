// The main-thread failure of internal calls, the tag lookup that raises and the interning of
// shader property names.
#include "Runtime/Scripting/ScriptingBindings.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <type_traits>

// The runtime passes these as bare object references.
static_assert(sizeof(ReadOnlyScriptingObjectOfType<Object>) == sizeof(void*), "a wrapper argument is one reference");
// A class with a non-trivial copy or destructor would be passed by hidden address under the usual
// C++ ABI, and the function would then take the runtime's bare reference for that address.
static_assert(std::is_trivially_copyable<ReadOnlyScriptingObjectOfType<Object> >::value, "a wrapper argument is passed in a register");
static_assert(std::is_trivially_copyable<ScriptingObjectOfType<Object> >::value, "a wrapper argument is passed in a register");
static_assert(std::is_trivially_copyable<ScriptingObjectWithIntPtrField<int> >::value, "a native-data argument is passed in a register");
static_assert(std::is_trivially_copyable<ICallString>::value, "a string argument is passed in a register");

namespace
{
// Begins with a space because the member name is printed directly before it.
const char kMainThreadExplanation[] =
    " can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";
const char kStackOverflowMessage[] = "The script recursed through engine calls until the stack was nearly exhausted.";
}

namespace Scripting
{
void RaiseThreadCheckFailure(const char* member, const char* file, int line)
{
    // A plain array, since raising skips destructors; a std::string here would leak. Texts beyond
    // 1023 characters are cut.
    char message[1024];
    snprintf(message, sizeof(message), "%s%s", member, kMainThreadExplanation);
    DebugStringToFile(message, 0, file, line, kError);
    // Comes after the logging because it does not return. The finished text is passed through "%s"
    // so that a percent sign in it is not read as a directive.
    RaiseArgumentException("%s", message);
}

void RaiseStackOverflow()
{
    RaiseManagedException("System", "StackOverflowException", "%s", kStackOverflowMessage);
}

uint32_t ExtractTagThrowing(ICallString name)
{
    // Holds the name for the message after the inner block has destroyed the KorvaStr. Raising
    // while that string was alive would skip its destructor.
    char tagName[5120];
    {
        const KorvaStr text = name.AsUTF8();
        const uint32_t tag = StringToTag(text);
        // StringToTag reports an unknown name as -1 converted to unsigned, 0xFFFFFFFF, so that
        // value cannot serve as a tag number.
        if (tag != (uint32_t)-1)
            return tag;
        snprintf(tagName, sizeof(tagName), "%s", text.c_str());
    }
    RaiseMonoException("Tag: %s is not defined!", tagName);
}
}

int32_t ScriptingStringToProperty(ICallString name)
{
    if (name.IsNull())
        return -1;
    // The string may live to the end of the function because nothing is raised here; it keeps the
    // characters valid while Init reads them.
    const KorvaStr text = name.AsUTF8();
    Tintcraft::FastPropertyName property;
    property.Init(text.c_str());
    return property.index;
}
