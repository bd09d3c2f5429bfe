// The stored-value checks and their one log line.
#include "Runtime/BaseClasses/StoredFieldChecks.h"

#include <cmath>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The file of the innermost StoredFileScope; only the main thread sets and reads it.
const char* gWakingFile = nullptr;
}

// m_Outer takes the previous path before the body replaces it, so scopes can nest. The pointer is
// kept, not the text: path must stay valid as long as the scope.
StoredFileScope::StoredFileScope(const char* path) : m_Outer(gWakingFile)
{
    gWakingFile = path;
}

StoredFileScope::~StoredFileScope()
{
    gWakingFile = m_Outer;
}

// Tries the persistent manager's path for the object's ID first, then the file being woken, and
// ends with a fixed phrase, so the result is never empty unless the scope's path is.
std::string StoredFileOf(const Object& object)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    const std::string path = persistentManager != nullptr ? std::string(persistentManager->GetPathName(object.GetInstanceID()).c_str()) : std::string();
    if (!path.empty())
        return path;
    if (gWakingFile != nullptr && Thread::CurrentThreadIsMainThread())
        return gWakingFile;
    return "a file in memory";
}

// Builds one line such as: level1: Mesh 'Rock': m_Size is 5, outside 0 to 1; it is 1.
void LogStoredFieldError(const Object& object, const char* field, const std::string& problem, const std::string& consequence)
{
    // The message is data (a name from the file), never a format.
    const std::string message = StoredFileOf(object) + ": " + object.GetClassName() + " '" + object.GetName() + "': " + field + " " + problem + "; " + consequence + ".";
    ErrorStringObject(message.c_str(), &object);
}

// Returns true when the value was changed. With a range of 0 to 1 and a fallback of 0.5, 3 becomes
// 1, -2 becomes 0, and NaN or an infinity becomes 0.5. The fallback itself is not tested against
// the range.
bool CheckStoredFloat(const Object& object, const char* field, float& value, float minimum, float maximum, float fallback)
{
    if (std::isfinite(value) && value >= minimum && value <= maximum)
        return false;
    const float stored = value;
    value = !std::isfinite(stored) ? fallback : (stored < minimum ? minimum : maximum);
    LogStoredFieldError(object, field, Format("is %g, outside %g to %g", stored, minimum, maximum), Format("it is %g", value));
    return true;
}

bool CheckStoredFinite(const Object& object, const char* field, float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    // Logged before the assignment, because the message quotes the old value.
    LogStoredFieldError(object, field, Format("is %g, not a finite number", value), Format("it is %g", fallback));
    value = fallback;
    return true;
}

bool CheckStoredFinite(const Object& object, const char* field, Vector3f& value, const Vector3f& fallback)
{
    if (IsFinite(value))
        return false;
    LogStoredFieldError(object, field, Format("(%g, %g, %g) is not finite", value.x, value.y, value.z), Format("it is (%g, %g, %g)", fallback.x, fallback.y, fallback.z));
    // One bad component replaces the whole vector, so finite components are lost too.
    value = fallback;
    return true;
}

bool CheckStoredFinite(const Object& object, const char* field, ColorRGBAf& value, const ColorRGBAf& fallback)
{
    const std::string name(field);
    bool changed = CheckStoredFinite(object, (name + ".r").c_str(), value.r, fallback.r);
    // The call stands left of the || so that it runs even when changed is already true. The other
    // way round, a bad red would leave green unchecked.
    changed = CheckStoredFinite(object, (name + ".g").c_str(), value.g, fallback.g) || changed;
    changed = CheckStoredFinite(object, (name + ".b").c_str(), value.b, fallback.b) || changed;
    return CheckStoredFinite(object, (name + ".a").c_str(), value.a, fallback.a) || changed;
}

// Clamps to the nearer limit: for 0 to 10, 12 becomes 10 and -3 becomes 0. There is no fallback,
// as an integer has no non-finite values.
bool CheckStoredInt(const Object& object, const char* field, int32_t& value, int32_t minimum, int32_t maximum)
{
    if (value >= minimum && value <= maximum)
        return false;
    const int32_t stored = value;
    value = value < minimum ? minimum : maximum;
    LogStoredFieldError(object, field, Format("is %d, outside %d to %d", stored, minimum, maximum), Format("it is %d", value));
    return true;
}
