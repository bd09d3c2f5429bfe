// Test support for the Avatar asset: a fixture that makes avatars from the humanoid and generic
// constants, handed over through SetAsset with their path names, and a user that counts the
// avatar's change notices.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarConstantTestUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace avatarasset
{
inline int gAvatarNotices = 0;

inline void CountAvatarNotice(void*, int, MessageData&)
{
    ++gAvatarNotices;
}

class AvatarFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        gAvatarNotices = 0;
        GameObjectFixture::SetUp();
    }
    void TearDown() override
    {
        m_UserLists.clear();
        GameObjectFixture::TearDown();
    }
    void RegisterHandlers() override { Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kDidModifyAvatar, &CountAvatarNotice, 0); }

    Avatar* MakeAvatar(const char* name = "Hero")
    {
        Avatar* avatar = Make<Avatar>(kAvatarClassID);
        avatar->SetName(name);
        return avatar;
    }
    Avatar* MakeHumanoidAvatar(const humantest::HumanoidOptions& options = humantest::HumanoidOptions())
    {
        HumanoidConstant source(options);
        Avatar* avatar = MakeAvatar();
        avatar->SetAsset(source.constant, source.names);
        return avatar;
    }
    Avatar* MakeGenericAvatar(bool rootMotion = true)
    {
        GenericConstant source(rootMotion);
        Avatar* avatar = MakeAvatar("Crate");
        avatar->SetAsset(source.constant, source.names);
        return avatar;
    }
    // A user linked as an Animator links itself.
    void AddUser(Avatar& avatar)
    {
        ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
        m_UserLists.push_back(std::make_unique<UserList>(probe));
        m_UserLists.back()->AddUser(avatar.GetObjectUsers());
    }

    std::vector<std::unique_ptr<UserList> > m_UserLists;
};
}
