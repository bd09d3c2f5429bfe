// The player executable's entry: everything happens in PlayerMain.
#include "Runtime/Misc/Player.h"

int main(int argc, char** argv)
{
    return PlayerMain(argc, const_cast<const char**>(argv));
}
