// Registration of the download family's internal calls ("KorvaEngine.WWW::").
#pragma once

void ExportUtils();
