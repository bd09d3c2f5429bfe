// A small native library that the module tests open with the dynamic-library loader: two
// symbols to look up and a module registration function that records its call.
extern "C" {

__attribute__((visibility("default"))) int gKorvaTestModuleRegistrations = 0;

__attribute__((visibility("default"))) int KorvaTestModuleAnswer()
{
    return 42;
}

__attribute__((visibility("default"))) void RegisterModule_KorvaTest()
{
    ++gKorvaTestModuleRegistrations;
}
}
