// The base-object manager owns the class registry's storage and the instance-ID map; it is
// created at static initialisation and freed at process end. Tests recreate it for a fresh start.
#pragma once

class BaseObjectManager
{
public:
    static void StaticInitialize();
    static void StaticDestroy();
};
