// Path name joining, splitting and the URL-to-file-name encoding of the download caches.
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Joins, cuts, compares and re-encodes path strings by scanning for "/" and ".". The last
// component and the extension each have a pointer version, which returns a position inside the
// caller's text, and a string version, which returns a copy. EncodePath and DecodePath share the
// hexadecimal helpers, while the two name cleaners share IsLegalPathCharacter. The Platform
// variants forward to the plain functions or, for separators, leave the text as it is.
const char kHexDigits[] = "0123456789abcdef";

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Other characters count as 0. DecodePath tests with IsHexDigit first, but EncodePath does
    // not, so "%zz" becomes "_00" there.
    return 0;
}

// Takes an unsigned byte because a negative char would give a negative index after the shift. For
// "." (0x2e) it appends "_2e".
void AppendEscapedByte(std::string& out, unsigned char byte)
{
    out += '_';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLegalPathCharacter(char c)
{
    return IsAlphaNumeric(c) || IsSpace(c);
}
}

std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // Both strings are known to be non-empty here, which back() and front() require.
    const bool aEndsWithSlash = a.back() == '/';
    const bool bStartsWithSlash = b.front() == '/';
    // Drops one slash of b and no more, so "a//" and "//b" give "a///b".
    if (aEndsWithSlash && bStartsWithSlash)
        return a + b.substr(1);
    if (aEndsWithSlash || bStartsWithSlash)
        return a + b;
    std::string result;
    result.reserve(a.size() + 1 + b.size());
    result += a;
    result += '/';
    result += b;
    return result;
}

std::string PlatformAppendPathName(const std::string& a, const std::string& b) { return AppendPathName(a, b); }

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    // The dot is added without looking at the extension, so callers pass "png" and not ".png".
    return path + "." + extension;
}

// The result points into path and lives no longer than it does. It is not terminated at length:
// the component has length - (result - path) characters.
const char* GetLastPathNameComponent(const char* path, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (path[i - 1] == '/')
            return path + i;
    }
    return path;
}

std::string GetLastPathNameComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PlatformGetLastPathNameComponent(const std::string& path) { return GetLastPathNameComponent(path); }

std::string DeleteLastPathNameComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A name without a slash and a name directly under the root both give an empty string; "a/"
    // gives "a".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string PlatformDeleteLastPathNameComponent(const std::string& path) { return DeleteLastPathNameComponent(path); }

// The empty piece before a leading slash counts as the first component, so "/abc" gives "abc".
std::string DeleteFirstPathNameComponent(const std::string& path)
{
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

const char* GetPathNameExtension(const char* path, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (path[i - 1] == '.')
            return path + i;
        // Stops at the last component, so the dot in "a.b/c" is not taken for the start of an
        // extension.
        if (path[i - 1] == '/')
            break;
    }
    return path + length;
}

std::string GetPathNameExtension(const std::string& path)
{
    // Reads from the returned position to the terminator of c_str(). With no extension that
    // position is the terminator itself, which gives an empty string.
    return std::string(GetPathNameExtension(path.c_str(), path.size()));
}

std::string DeletePathNameExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::string StandardizePathName(const std::string& path)
{
    // The length test protects path[1] and also keeps "/" from becoming empty. Two leading slashes
    // are left alone.
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

bool StartsWithPath(const std::string& path, const std::string& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (ToLower(path[i]) != ToLower(prefix[i]))
            return false;
    }
    // A match has to end at a component boundary: "Assets/Fo" fails against "Assets/Foo/bar"
    // because the next character is "o". The empty test comes first, since back() needs a
    // non-empty prefix.
    return prefix.empty() || prefix.size() == path.size() || path[prefix.size()] == '/' || prefix.back() == '/';
}

bool IsPathNameVisible(const std::string& path)
{
    if (path.empty())
        return false;
    size_t start = 0;
    // After a trailing slash start equals the size, which find accepts; the inner test keeps
    // path[start] within the text. Components "." and ".." count as hidden too.
    while (start <= path.size())
    {
        if (start < path.size() && path[start] == '.')
            return false;
        const size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator)
{
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The end of the text acts as a last separator so that the final piece is stored. It is
        // tested first, so text[length] is never read.
        if (i == length || text[i] == separator)
        {
            if (i > start)
                components.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return components;
}

void ConvertSeparatorsToKorva(char* text)
{
    for (; *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

void ConvertSeparatorsToKorva(std::string& text)
{
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
}

void ConvertSeparatorsToPlatform(char*) {}
void ConvertSeparatorsToPlatform(std::string&) {}

std::string EncodePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (IsAlphaNumeric(c) || c == ' ')
        {
            out += ToLower(c);
            ++i;
        }
        else if (c == '%')
        {
            // An escape needs "%" and two more characters. In "x%4" the "%" itself is escaped and
            // the 4 follows as plain text, giving "x_254".
            if (text.size() - i < 3)
            {
                out += "_25";
                ++i;
                continue;
            }
            // Decoded bytes are sorted by their own rules and do not go through the loop again. So
            // "%3f" becomes "_3f" without ending the text as "?" does, and "%2f%2f" gives "--"
            // where "//" gives "-".
            const char byte = ToLower(static_cast<char>(HexValue(text[i + 1]) << 4 | HexValue(text[i + 2])));
            if (byte == ' ' || IsDigit(byte) || (byte >= 'a' && byte <= 'z'))
                out += byte;
            else if (byte == '/')
                out += '-';
            else
                AppendEscapedByte(out, static_cast<unsigned char>(byte));
            i += 3;
        }
        else if (c == '?')
        {
            break;
        }
        else if (c == '/')
        {
            out += '-';
            while (i < text.size() && text[i] == '/')
                ++i;
        }
        else
        {
            // "_" and "-" are escaped here as well, as "_5f" and "_2d". In the output, "_"
            // therefore always starts an escape and "-" always stands for a slash.
            AppendEscapedByte(out, static_cast<unsigned char>(c));
            ++i;
        }
    }
    return out;
}

// Undoes the escapes only. Letter case, the length of slash runs and the query are lost in
// encoding, and "-" stays "-".
std::string DecodePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '_')
        {
            out += text[i++];
            continue;
        }
        // A "_" too close to the end to carry two digits is kept as it stands.
        if (text.size() - i < 3)
        {
            out.append(text, i, std::string::npos);
            break;
        }
        // A pair that is not hexadecimal turns into one space and is consumed whole, so "x_zz"
        // gives "x ".
        if (IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
            out += static_cast<char>(HexValue(text[i + 1]) << 4 | HexValue(text[i + 2]));
        else
            out += ' ';
        i += 3;
    }
    return out;
}

void ConvertToLegalPathNameBroken(std::string& text)
{
    // An illegal character stays and the one after it is overwritten; at the end of the text
    // nothing changes. Going backwards matters because "_" is itself illegal: "A.BC" gives "A._C",
    // while a forward pass would carry on to "A.__".
    for (size_t p = text.size(); p > 0; --p)
    {
        const size_t index = p - 1;
        if (!IsLegalPathCharacter(text[index]) && index + 1 < text.size())
            text[index + 1] = '_';
    }
}

// Works byte by byte and keeps the length, so a two-byte UTF-8 letter becomes two underscores.
std::string ConvertToLegalPathNameCorrectly(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
    {
        if (!IsLegalPathCharacter(c))
            c = '_';
    }
    return result;
}
