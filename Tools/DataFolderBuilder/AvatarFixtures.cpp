// The sample humanoid avatar of data-file fixtures.
#include "Tools/DataFolderBuilder/AvatarFixtures.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarConstantTestUtility.h"

void FillSampleHumanoidAvatar(Avatar& avatar)
{
    avatarasset::HumanoidConstant source;
    avatar.SetAsset(source.constant, source.names);
}
