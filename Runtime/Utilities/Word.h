// String utilities: comparisons that ignore ASCII letter case, number and version parsing,
// number and byte formatting, printf-style formatting into strings, splitting, trimming and
// joining. Nothing here keeps state; every function may be used on any thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);
int VFormatBuffer(char* buffer, size_t size, const char* format, va_list args);

// ASCII letter folding: A to Z become a to z, nothing else changes.
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAlphaNumeric(char c) { return IsDigit(c) || IsAlpha(c); }

int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t count);
int StrCmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()); }

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWith(const std::string& text, const std::string& prefix);
bool BeginsWithCaseInsensitive(const std::string& text, const std::string& prefix);

bool IsStringNumber(const char* text);
bool IsStringNumber(const std::string& text);

long StringToInt(const char* text);
inline long StringToInt(const std::string& text) { return StringToInt(text.c_str()); }
float SimpleStringToFloat(const char* text, int* consumed = nullptr);
// Each output byte from two characters, high four bits first. Characters other than digits and
// a to f (either case) count as 0.
void HexStringToBytes(const char* text, size_t byteCount, void* out);
uint32_t GetNumericVersion(const char* text);
inline uint32_t GetNumericVersion(const std::string& text) { return GetNumericVersion(text.c_str()); }

std::string IntToString(int value);
std::string UnsignedIntToString(unsigned int value);
std::string Int64ToString(int64_t value);
std::string UnsignedInt64ToString(uint64_t value);
std::string DoubleToString(double value);
std::string FloatToString(float value, const char* format = "%f");
std::string FormatBytes(int64_t count);

void BytesToHexString(const void* data, size_t length, char* out);
std::string BytesToHexString(const void* data, size_t length);
std::string MD5ToString(const unsigned char digest[16]);
std::string SHA1ToString(const unsigned char digest[20]);

void Split(const std::string& text, const char* delimiters, std::vector<std::string>& pieces);
void Split(const std::string& text, char delimiter, std::vector<std::string>& pieces);
std::string Trim(const std::string& text, const std::string& characters);

std::string Append(const char* a, const std::string& b);
std::string Append(const std::string& a, const char* b);
std::string Append(const std::string& a, const std::string& b);
