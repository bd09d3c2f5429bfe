// String utilities: printf-style formatting and text helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);
int VFormatBuffer(char* buffer, size_t size, const char* format, va_list args);
