// Typed preference files. Each line holds a type name, the key and the value, separated by
// single spaces; backslash escapes keep spaces and line breaks inside keys and values.
#include "PlatformDependent/Linux/PreferencesFile.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
const char kHeader[] = "KorvaPreferences 1";
const char kStringType[] = "string";
const char kIntType[] = "int";
const char kFloatType[] = "float";

std::string Escape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '\\': escaped += "\\\\"; break;
        case ' ': escaped += "\\s"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i])
        {
        case '\\': out += '\\'; break;
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;
        }
    }
    return true;
}

std::string GetConfigFolder()
{
    const std::string config = GetStringFromEnv("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/')
        return config;
    const std::string home = GetStringFromEnv("HOME");
    if (home.empty())
        return std::string();
    return AppendPathName(home, ".config");
}
}

PreferencesFile::PreferencesFile(const std::string& applicationID)
    : m_Path(GetPathForApplication(applicationID))
{
}

std::string PreferencesFile::GetPathForApplication(const std::string& applicationID)
{
    const std::string folder = GetConfigFolder();
    if (folder.empty() || applicationID.empty() || applicationID.find('/') != std::string::npos)
        return std::string();
    return AppendPathName(folder, applicationID + ".prefs");
}

bool PreferencesFile::Load()
{
    switch (LoadValues())
    {
    case kLoaded:
        return true;
    case kOtherFormat:
        ErrorString("Ignoring the preferences file " + m_Path + ": unknown format");
        return false;
    default:
        return false;
    }
}

bool PreferencesFile::LoadIgnoringCorruptFile()
{
    switch (LoadValues())
    {
    case kLoaded:
        return true;
    case kOtherFormat:
        WarningString("Ignoring the preferences file " + m_Path + ": unknown format. It is kept as " + m_Path + ".corrupt when the preferences are saved.");
        m_Values.clear();
        m_KeepCorruptFile = true;
        return true;
    default:
        // A file that exists but cannot be read is kept aside too rather than overwritten.
        m_KeepCorruptFile = !m_Path.empty() && IsFileCreated(m_Path);
        return false;
    }
}

PreferencesFile::LoadResult PreferencesFile::LoadValues()
{
    m_Values.clear();
    m_KeepCorruptFile = false;
    m_HasStoredContents = false;
    if (m_Path.empty())
        return kUnreadable;
    std::string contents;
    if (!IsFileCreated(m_Path))
    {
        // A missing file holds what an empty store would write.
        m_StoredContents = Contents();
        m_HasStoredContents = true;
        return kLoaded;
    }
    if (!ReadStringFromFile(&contents, m_Path))
    {
        ErrorString("Failed to read the preferences file " + m_Path);
        return kUnreadable;
    }

    size_t start = 0;
    bool firstLine = true;
    while (start < contents.size())
    {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (firstLine)
        {
            firstLine = false;
            if (line != kHeader)
            {
                m_Values.clear();
                return kOtherFormat;
            }
            continue;
        }
        const size_t firstSpace = line.find(' ');
        const size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
        if (secondSpace == std::string::npos)
            continue;
        std::string key;
        Value value;
        value.type = line.substr(0, firstSpace);
        if (!Unescape(line.substr(firstSpace + 1, secondSpace - firstSpace - 1), key) || !Unescape(line.substr(secondSpace + 1), value.text))
            continue;
        m_Values[key] = value;
    }
    m_StoredContents = Contents();
    m_HasStoredContents = true;
    return kLoaded;
}

std::string PreferencesFile::Contents() const
{
    std::string contents = kHeader;
    contents += '\n';
    for (const auto& entry : m_Values)
    {
        contents += entry.second.type;
        contents += ' ';
        contents += Escape(entry.first);
        contents += ' ';
        contents += Escape(entry.second.text);
        contents += '\n';
    }
    return contents;
}

bool PreferencesFile::Save()
{
    if (m_Path.empty())
        return false;
    const std::string contents = Contents();
    if (m_HasStoredContents && !m_KeepCorruptFile && contents == m_StoredContents)
        return true;
    const std::string folder = DeleteLastPathNameComponent(m_Path);
    if (!CreateDirectoryRecursive(folder))
    {
        ErrorString("Failed to create the preferences folder " + folder);
        return false;
    }

    const std::string temporaryPath = WriteTemporaryFileBeside(m_Path, contents);
    if (temporaryPath.empty())
    {
        ErrorString("Failed to write the preferences file " + m_Path);
        return false;
    }
    if (m_KeepCorruptFile)
    {
        const std::string keptPath = m_Path + ".corrupt";
        if (rename(m_Path.c_str(), keptPath.c_str()) != 0 && IsFileCreated(m_Path))
        {
            unlink(temporaryPath.c_str());
            ErrorString("Failed to keep the unreadable preferences file as " + keptPath);
            return false;
        }
        m_KeepCorruptFile = false;
    }
    if (rename(temporaryPath.c_str(), m_Path.c_str()) != 0)
    {
        unlink(temporaryPath.c_str());
        ErrorString("Failed to write the preferences file " + m_Path);
        return false;
    }
    m_StoredContents = contents;
    m_HasStoredContents = true;
    return true;
}

const PreferencesFile::Value* PreferencesFile::Find(const std::string& key, const char* type) const
{
    const auto found = m_Values.find(key);
    if (found == m_Values.end() || found->second.type != type)
        return nullptr;
    return &found->second;
}

bool PreferencesFile::GetString(const std::string& key, std::string& value) const
{
    const Value* stored = Find(key, kStringType);
    if (stored == nullptr)
        return false;
    value = stored->text;
    return true;
}

bool PreferencesFile::GetInt(const std::string& key, int& value) const
{
    const Value* stored = Find(key, kIntType);
    if (stored == nullptr || stored->text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(stored->text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = (int)parsed;
    return true;
}

void PreferencesFile::SetInt(const std::string& key, int value)
{
    m_Values[key] = Value{ kIntType, std::to_string(value) };
}

bool PreferencesFile::GetFloat(const std::string& key, float& value) const
{
    const Value* stored = Find(key, kFloatType);
    if (stored == nullptr || stored->text.empty())
        return false;
    char* end = nullptr;
    const float parsed = strtof(stored->text.c_str(), &end);
    if (*end != '\0')
        return false;
    value = parsed;
    return true;
}

void PreferencesFile::SetFloat(const std::string& key, float value)
{
    // Nine significant digits give back the same float.
    char text[32];
    snprintf(text, sizeof(text), "%.9g", (double)value);
    m_Values[key] = Value{ kFloatType, text };
}

void PreferencesFile::SetString(const std::string& key, const std::string& value)
{
    m_Values[key] = Value{ kStringType, value };
}

bool PreferencesFile::HasKey(const std::string& key) const
{
    return m_Values.find(key) != m_Values.end();
}

void PreferencesFile::DeleteKey(const std::string& key)
{
    m_Values.erase(key);
}
