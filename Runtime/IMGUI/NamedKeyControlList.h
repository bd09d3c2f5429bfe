// The names scripts give their controls (GUI.SetNextControlName), so that keyboard focus can be
// moved to a control by name and the focused control's name read back.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Containers/stl_allocator.h"

namespace IMGUI
{
struct NamedControl
{
    int32_t ID;
    // -1 outside windows.
    int32_t windowID;
};

class NamedKeyControlList
{
public:
    // Names compare bytewise.
    typedef std::map<std::string, NamedControl, std::less<std::string>, stl_allocator<std::pair<const std::string, NamedControl>, kMemManagerId> > Controls;

    // Inserts the name or gives an existing name the new control.
    void AddNamedControl(const std::string& name, int id, int windowID);
    // Null when the name is unknown.
    const NamedControl* GetControlNamed(const std::string& name) const;
    // The first name in ascending order whose control has the ID; "" when none.
    std::string GetNameOfControl(int id) const;
    void Clear() { m_Controls.clear(); }
    const Controls& GetControls() const { return m_Controls; }

private:
    Controls m_Controls;
};
}
