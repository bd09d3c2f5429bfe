// The per-application folders that scripts see as the persistent data path and the temporary
// cache path, and the application's content and streaming-assets folders.
#pragma once

#include <string>

std::string GetAppDataPath();
std::string GetStreamingAssetsPath();
std::string GetPersistentDataPathApplicationSpecific();
std::string GetTemporaryCachePathApplicationSpecific();
// legacy: company and product names cleaned by the rule of earlier players; else the bundle
// identifier.
std::string GetApplicationSpecificDataPathAppendix(bool legacy);
// The folder under root: the legacy folder when it exists, else the bundle-identifier folder,
// created with its parents; empty when root is empty or the folder cannot be made.
std::string GetApplicationSpecificPath(const std::string& root);
