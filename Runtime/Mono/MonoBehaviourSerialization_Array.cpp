// The message of the array code of the script field walk, logged under this file's name.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

void LogUnsupportedEnumArrayField(MonoType* enumType, MonoClass* klass, const char* fieldName)
{
    ErrorString(ErrorMessageForUnsupportedEnumField(enumType, mono_class_get_type(klass), fieldName));
}
