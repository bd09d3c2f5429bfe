// Hash128 text forms.
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/Word.h"

std::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.bytes, sizeof(hash.bytes));
}

Hash128 StringToHash128(const std::string& text)
{
    Hash128 hash;
    size_t byteCount = text.size() / 2;
    if (byteCount > sizeof(hash.bytes))
        byteCount = sizeof(hash.bytes);
    HexStringToBytes(text.c_str(), byteCount, hash.bytes);
    return hash;
}
