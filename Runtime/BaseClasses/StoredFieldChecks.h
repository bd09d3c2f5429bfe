// Checks of values read from a stored file before they reach code that asserts, allocates or
// converts on them. A bad value is logged in one line that names the object's file, the object
// and the field, and is replaced by a safe value.
#pragma once

#include <cstdint>
#include <string>

class ColorRGBAf;
class Object;
class Vector3f;

// The path of the file the object was read from, or "a file in memory" for one made in code.
std::string StoredFileOf(const Object& object);

// A level's objects wake after its file was closed, as objects of the scene: while a scope lives,
// lines logged on the main thread about an object that no file holds name the scope's file.
// Scopes nest; the path must outlive the scope.
class StoredFileScope
{
public:
    explicit StoredFileScope(const char* path);
    ~StoredFileScope();
    StoredFileScope(const StoredFileScope&) = delete;
    StoredFileScope& operator=(const StoredFileScope&) = delete;

private:
    const char* m_Outer;
};

// Logs "<file>: <class> '<name>': <field> <problem>; <consequence>." as an error.
void LogStoredFieldError(const Object& object, const char* field, const std::string& problem, const std::string& consequence);

// A value that is not finite becomes the fallback; one outside [minimum, maximum] is clamped into
// it. True (and logged) when the value changed.
bool CheckStoredFloat(const Object& object, const char* field, float& value, float minimum, float maximum, float fallback);
// A value that is not finite becomes the fallback; true (and logged) when it did. For fields
// whose range the reader clamps silently.
bool CheckStoredFinite(const Object& object, const char* field, float& value, float fallback);
// A vector with a part that is not finite becomes the fallback as a whole, in one line.
bool CheckStoredFinite(const Object& object, const char* field, Vector3f& value, const Vector3f& fallback);
// Each channel of a colour on its own, as "<field>.r" to "<field>.a", one line per channel.
bool CheckStoredFinite(const Object& object, const char* field, ColorRGBAf& value, const ColorRGBAf& fallback);
// A value outside [minimum, maximum] is clamped into it; true (and logged) when it changed.
bool CheckStoredInt(const Object& object, const char* field, int32_t& value, int32_t minimum, int32_t maximum);
