// Avatars made in code for data files: a humanoid with both hands, as an avatar builder hands it
// over, stored through the avatar's own transfer.
#pragma once

class Avatar;

// Gives a fresh avatar the synthetic humanoid's constant and the names of its node paths.
void FillSampleHumanoidAvatar(Avatar& avatar);
