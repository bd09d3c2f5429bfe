// Path names: plain strings with "/" as the only separator, cut and joined with fixed edge
// rules that asset paths, cache files and level names rely on. Nothing here touches the disk.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::string AppendPathName(const std::string& a, const std::string& b);
std::string PlatformAppendPathName(const std::string& a, const std::string& b);
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);

std::string GetLastPathNameComponent(const std::string& path);
const char* GetLastPathNameComponent(const char* path, size_t length);
std::string PlatformGetLastPathNameComponent(const std::string& path);
std::string DeleteLastPathNameComponent(const std::string& path);
std::string PlatformDeleteLastPathNameComponent(const std::string& path);
std::string DeleteFirstPathNameComponent(const std::string& path);

std::string GetPathNameExtension(const std::string& path);
const char* GetPathNameExtension(const char* path, size_t length);
std::string DeletePathNameExtension(const std::string& path);

std::string StandardizePathName(const std::string& path);
bool StartsWithPath(const std::string& path, const std::string& prefix);
bool IsPathNameVisible(const std::string& path);
std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator);

void ConvertSeparatorsToKorva(char* text);
void ConvertSeparatorsToKorva(std::string& text);
void ConvertSeparatorsToPlatform(char* text);
void ConvertSeparatorsToPlatform(std::string& text);

// A URL as one file name: lower-case letters, digits and spaces stay, "/" runs become "-",
// every other byte "_" and two hexadecimal digits; a query is dropped.
std::string EncodePath(const std::string& text);
std::string DecodePath(const std::string& text);

// Name cleaning of the per-application folders. The "broken" rule is the one folders of earlier
// players were named with, kept unchanged so that those folders are still found.
void ConvertToLegalPathNameBroken(std::string& text);
std::string ConvertToLegalPathNameCorrectly(const std::string& text);
