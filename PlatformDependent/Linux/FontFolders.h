// Where installed fonts are looked for: the folders fontconfig is configured with (the system,
// local and user font folders of this platform), or the list a caller set, and the font files
// found below them.
#pragma once

#include <string>
#include <vector>

// The folders set by SetFontFolders, else fontconfig's configured font folders in its order; an
// empty list when fontconfig has no configuration.
void GetFontFolders(std::vector<std::string>& folders);
// Searched in place of fontconfig's folders; an empty list restores fontconfig's.
void SetFontFolders(const std::vector<std::string>& folders);
// Appends the font files below each folder in order: entries in sorted full-path order, each
// sub-folder walked where it stands (packages nest their fonts), a folder reached twice walked
// once; names starting with ".", "cvs", names ending in "~" or ".tmp" skipped; files whose
// extension, lowered, is "ttf", "ttc", "otf" or "dfont". A folder that cannot be read adds nothing.
void ListFontFiles(const std::vector<std::string>& folders, std::vector<std::string>& paths);
