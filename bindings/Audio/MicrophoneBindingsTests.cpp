// Tests of Microphone as scripts use it, over simulated record drivers: the device list, which
// is empty without drivers or without the user's right, and recordings started by device name.
#include "bindings/Audio/AudioBindingTestFixture.h"

#include <string>

#include "Runtime/Misc/UserAuthorizationManager.h"

namespace
{
class MicrophoneBindings : public AudioBindingFixture
{
protected:
    void TearDown() override
    {
        AudioBindingFixture::TearDown();
        m_Drivers.Remove();
        GetUserAuthorizationManager().Reset();
    }

    // The kit asks for its record drivers when a script first lists them.
    void InstallDrivers(std::vector<std::string> names)
    {
        m_Drivers.names = std::move(names);
        m_Drivers.Install();
    }

    static std::string Record(const char* device, int seconds, int frequency)
    {
        MonoString* name = device != nullptr ? mono_string_new(mono_domain_get(), device) : nullptr;
        return CallText("MicrophoneCases", "Record", { name, &seconds, &frequency });
    }

    SimulatedRecordDrivers m_Drivers;
};
}

TEST_F(MicrophoneBindings, DriversOfOneNameAreListedWithNumbers)
{
    InstallDrivers({ "Sim", "Sim", "Sim" });
    EXPECT_EQ(CallText("MicrophoneCases", "Devices"), "3:Sim|Sim 1|Sim 2");
}

TEST_F(MicrophoneBindings, WithoutDriversOrWithoutTheRightTheListIsAnEmptyArray)
{
    InstallDrivers({});
    LogRecorder log;
    EXPECT_EQ(CallText("MicrophoneCases", "Devices"), "0:");
    m_Drivers.names = { "Sim" };
    GetUserAuthorizationManager().WithdrawUserAuthorization(UserAuthorizationManager::kMicrophone);
    EXPECT_EQ(CallText("MicrophoneCases", "Devices"), "0:");
    EXPECT_EQ(Record("Sim", 10, 44100), "null");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(MicrophoneBindings, ARecordingStartsOnTheNamedDeviceAndItsClipOutlivesTheEnd)
{
    InstallDrivers({ "Sim", "Sim" });
    EXPECT_EQ(Record("Sim 1", 10, 44100), "clip=Microphone;samples=441000;recording=true;first=false;range=8000..96000;afterEnd=false;kept=Microphone");
    EXPECT_EQ(m_Drivers.startedFrequency.load(), 44100);
}

TEST_F(MicrophoneBindings, AStartTheManagerRefusesGivesNull)
{
    InstallDrivers({ "Sim" });
    LogRecorder log;
    EXPECT_EQ(Record(nullptr, 0, 44100), "null");
    EXPECT_EQ(log.ErrorLines(), (std::vector<std::string> { "Length of the recording must be greater than zero (0)" }));
}
