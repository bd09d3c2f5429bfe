// Registration of the game-service family's internal calls
// ("KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" and "...GcLeaderboard::").
#pragma once

void ExportGameCenterServices();
