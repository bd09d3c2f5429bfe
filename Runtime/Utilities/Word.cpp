// String utilities: case-folding comparisons, parsing, number formatting, splitting and joining.
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Short results are formatted on the stack; longer ones get a buffer sized to the text.
const size_t kFormatStackBufferSize = 1024;
const size_t kNumberBufferSize = 255;

// A character that is not a hex digit counts as 0, so callers cannot tell it from a real "0".
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

std::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatNumber(const char* format, ...)
{
    char buffer[kNumberBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return std::string(buffer);
}

bool IsDelimiter(char c, const char* delimiters)
{
    // strchr also finds the terminating zero of the delimiters, so a zero byte in the text
    // separates pieces whatever the delimiters are.
    return strchr(delimiters, c) != nullptr;
}
}

int VFormatBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}

std::string VFormat(const char* format, va_list args)
{
    char stackBuffer[kFormatStackBufferSize];
    va_list copy;
    // The arguments may have to be walked twice, and a va_list cannot be reused once vsnprintf has
    // consumed it. Each pass therefore works on its own copy.
    va_copy(copy, args);
    const int length = vsnprintf(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // vsnprintf returns the full length without the terminator, even when it had to cut the text.
    // A length of 1023 still fits in the stack buffer; 1024 takes the second pass.
    if (static_cast<size_t>(length) < sizeof(stackBuffer))
        return std::string(stackBuffer, length);

    std::string text(static_cast<size_t>(length), '\0');
    va_copy(copy, args);
    // The extra byte in the size is for the terminator, which lands on the string's own closing
    // zero. Without it the last character would be cut.
    vsnprintf(text.data(), text.size() + 1, format, copy);
    va_end(copy);
    return text;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return text;
}

int StrICmp(const char* a, const char* b)
{
    while (*a != '\0' && ToLower(*a) == ToLower(*b))
    {
        ++a;
        ++b;
    }
    // Bytes are compared as signed values, so those from 0x80 up sort before ASCII, unlike strcmp:
    // 0xC3 counts as -61 and comes before "a" at 97.
    return static_cast<signed char>(ToLower(*a)) - static_cast<signed char>(ToLower(*b));
}

int StrNICmp(const char* a, const char* b, size_t count)
{
    // Must come before the loop, where decrementing an unsigned zero would wrap round to a huge
    // count.
    if (count == 0)
        return 0;
    // The count is lowered before the test, so the loop steps over at most count - 1 characters
    // and the return compares the last one. With a count of 3, two are stepped over and the third
    // decides.
    while (--count > 0 && *a != '\0' && ToLower(*a) == ToLower(*b))
    {
        ++a;
        ++b;
    }
    return static_cast<signed char>(ToLower(*a)) - static_cast<signed char>(ToLower(*b));
}

int StrCmp(const char* a, const char* b)
{
    // The end of b needs no check of its own: while a is not at its end, the zero in b is a
    // difference and stops the loop.
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return static_cast<signed char>(*a) - static_cast<signed char>(*b);
}

bool BeginsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool BeginsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps the length to the text, so a text shorter than the prefix is simply unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool BeginsWithCaseInsensitive(const std::string& text, const std::string& prefix)
{
    // Keeps text[i] in range below, as the loop runs over the length of the prefix.
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (ToLower(text[i]) != ToLower(prefix[i]))
            return false;
    }
    return true;
}

bool IsStringNumber(const char* text)
{
    // Accepts an optional leading sign, digits and one point or comma: "-1.5", "1,5" and ".5"
    // pass. "1.2.3" and "1e5" fail, and so do "" and "+", which have no digit.
    bool hasDigit = false;
    bool hasSeparator = false;
    for (size_t i = 0; text[i] != '\0'; ++i)
    {
        const char c = text[i];
        if (IsDigit(c))
            hasDigit = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else if ((c == '.' || c == ',') && !hasSeparator)
            hasSeparator = true;
        else
            return false;
    }
    return hasDigit;
}

bool IsStringNumber(const std::string& text)
{
    // An embedded zero byte is not a digit, so it makes the text no number.
    if (text.find('\0') != std::string::npos)
        return false;
    return IsStringNumber(text.c_str());
}

long StringToInt(const char* text)
{
    // strtol skips leading white space and stops at the first character that does not fit: "12px"
    // gives 12, and a text without a number gives 0.
    return strtol(text, nullptr, 10);
}

// Reads a sign, digits and a fraction after a point, with no white space or exponent and
// regardless of the locale. For "-2.5e3" it computes 2 + 5 * 0.1, returns -2.5 and sets consumed
// to 4, the index of the "e".
float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* cursor = text;
    double sign = 1.0;
    if (*cursor == '-' || *cursor == '+')
    {
        if (*cursor == '-')
            sign = -1.0;
        ++cursor;
    }
    double value = 0.0;
    while (IsDigit(*cursor))
        value = value * 10.0 + (*cursor++ - '0');
    if (*cursor == '.')
    {
        ++cursor;
        double factor = 0.1;
        while (IsDigit(*cursor))
        {
            value += (*cursor++ - '0') * factor;
            factor *= 0.1;
        }
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(cursor - text);
    return static_cast<float>(sign * value);
}

void HexStringToBytes(const char* text, size_t byteCount, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    // The text must hold two characters for each byte, high digit first; its length is not checked
    // here. "1f" becomes 1 * 16 + 15 = 31.
    for (size_t i = 0; i < byteCount; ++i)
        bytes[i] = static_cast<unsigned char>((HexDigitValue(text[i * 2]) << 4) | HexDigitValue(text[i * 2 + 1]));
}

// Packs a version into 32 bits with four bits per decimal digit, so the hex form reads like the
// text: "12.3.4b56" gives 0x12346056. Comparing two results as integers ranks them by major,
// minor, fix, letter and then build number.
uint32_t GetNumericVersion(const char* text)
{
    if (text[0] == '\0')
        return 0;

    const char* cursor = text;
    // The major number takes one or two digits; minor and fix take one each.
    uint32_t major = static_cast<uint32_t>(*cursor++ - '0');
    if (IsDigit(*cursor))
        major = major * 10 + static_cast<uint32_t>(*cursor++ - '0');

    uint32_t minor = 0;
    uint32_t fix = 0;
    if (*cursor == '.')
    {
        ++cursor;
        if (*cursor != '\0')
            minor = static_cast<uint32_t>(*cursor++ - '0');
        if (*cursor == '.')
        {
            ++cursor;
            if (*cursor != '\0')
                fix = static_cast<uint32_t>(*cursor++ - '0');
        }
    }

    // The value for a text without a letter, the same as for "f", so "1.2.3" and "1.2.3f0" give
    // equal results. The values rise from "d" through "a" and "b" to "f", which sets how they
    // rank; an unknown letter gets 0 and ranks lowest.
    uint32_t type = 8;
    uint32_t build = 0;
    if (*cursor != '\0')
    {
        switch (ToLower(*cursor))
        {
        case 'a': type = 4; break;
        case 'b': type = 6; break;
        case 'd': type = 2; break;
        case 'f':
        case 'r': type = 8; break;
        default: type = 0; break;
        }
        ++cursor;
        // Three digits at most, since the result has twelve bits for the build number.
        for (int digit = 0; digit < 3 && *cursor != '\0'; ++digit)
            build = build * 10 + static_cast<uint32_t>(*cursor++ - '0');
    }

    return ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (fix % 10) << 16 | type << 12 |
           ((build / 100) % 10) << 8 | ((build / 10) % 10) << 4 | (build % 10);
}

std::string IntToString(int value) { return FormatNumber("%i", value); }
std::string UnsignedIntToString(unsigned int value) { return FormatNumber("%u", value); }
// int64_t is long on 64-bit Linux while the format expects long long, hence the cast here and in
// the unsigned version.
std::string Int64ToString(int64_t value) { return FormatNumber("%lli", static_cast<long long>(value)); }
std::string UnsignedInt64ToString(uint64_t value) { return FormatNumber("%llu", static_cast<unsigned long long>(value)); }
std::string DoubleToString(double value) { return FormatNumber("%f", value); }

std::string FloatToString(float value, const char* format)
{
    // Handled before formatting so that the spelling is fixed; printf would write "nan" and "inf".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[kNumberBufferSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The caller's format must take exactly one double. The compiler cannot check it because it is
    // not a literal, so that warning is switched off for this call alone.
    snprintf(buffer, sizeof(buffer), format, static_cast<double>(value));
#pragma GCC diagnostic pop
    return std::string(buffer);
}

std::string FormatBytes(int64_t count)
{
    if (count < 0)
        return "Unknown";
    // Each unit takes over at half of the next one: 511 gives "511 B" and 512 gives "0.5 KB". In
    // the same way 524288 gives "0.5 MB" and 536870912 gives "0.50 GB".
    if (count < 512)
        return FormatNumber("%lld B", static_cast<long long>(count));
    if (count <= 0x7FFFF)
        return FormatNumber("%01.1f KB", count / 1024.0);
    if (count <= 0x1FFFFFFF)
        return FormatNumber("%01.1f MB", (count / 1024) / 1024.0);
    // The integer division drops what is below a whole megabyte before the fraction is computed.
    return FormatNumber("%01.2f GB", (count / 1048576) / 1024.0);
}

// Writes exactly 2 * length characters and no terminator, so the caller provides the room and ends
// the text itself. HexStringToBytes reads the result back.
void BytesToHexString(const void* data, size_t length, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
    {
        out[i * 2] = kDigits[bytes[i] >> 4];
        out[i * 2 + 1] = kDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t length)
{
    std::string text(length * 2, '\0');
    BytesToHexString(data, length, text.data());
    return text;
}

std::string MD5ToString(const unsigned char digest[16]) { return BytesToHexString(digest, 16); }
std::string SHA1ToString(const unsigned char digest[20]) { return BytesToHexString(digest, 20); }

void Split(const std::string& text, const char* delimiters, std::vector<std::string>& pieces)
{
    size_t start = 0;
    // Runs of delimiters yield no empty pieces: "a,,b," split at "," gives "a" and "b". Pieces are
    // added to the vector, which is not cleared first.
    while (start < text.size())
    {
        while (start < text.size() && IsDelimiter(text[start], delimiters))
            ++start;
        size_t end = start;
        while (end < text.size() && !IsDelimiter(text[end], delimiters))
            ++end;
        // Nothing is left when the text ends in delimiters; this keeps an empty last piece out.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end;
    }
}

void Split(const std::string& text, char delimiter, std::vector<std::string>& pieces)
{
    const char delimiters[2] = { delimiter, '\0' };
    Split(text, delimiters, pieces);
}

std::string Trim(const std::string& text, const std::string& characters)
{
    const size_t first = text.find_first_not_of(characters);
    // True for an empty text and for one made up only of the characters to trim. Past this point
    // at least one character stays, so the search from the end cannot fail.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::string Append(const char* a, const std::string& b)
{
    std::string result;
    const size_t length = strlen(a);
    // Reserving the full length up front lets both appends run without a second allocation.
    result.reserve(length + b.size());
    result.append(a, length);
    result.append(b);
    return result;
}

std::string Append(const std::string& a, const char* b)
{
    std::string result;
    const size_t length = strlen(b);
    result.reserve(a.size() + length);
    result.append(a);
    result.append(b, length);
    return result;
}

std::string Append(const std::string& a, const std::string& b)
{
    std::string result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}
