// Tests of the player settings accessors.
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

TEST(PlayerSettings, ExistsOnlyWhileTheManagerLives)
{
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    {
        PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
        EXPECT_EQ(GetPlayerSettingsPtr(), &settings);
        EXPECT_TRUE(settings.GetUsePlayerLog());
        EXPECT_TRUE(settings.GetCompanyName().empty());
    }
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}
