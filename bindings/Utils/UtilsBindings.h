// Registration of the download family's internal calls ("KorvaEngine.WWW::", and through
// CachingBindings.h "KorvaEngine.Caching::" and "KorvaEngine.KorvaLogWriter::").
#pragma once

void ExportUtils();
