// The named-control list's look-ups in both directions.
#include "Runtime/IMGUI/NamedKeyControlList.h"

namespace IMGUI
{
void NamedKeyControlList::AddNamedControl(const std::string& name, int id, int windowID)
{
    // A name added again takes the new ID and window in place of the old ones.
    m_Controls[name] = NamedControl { id, windowID };
}

const NamedControl* NamedKeyControlList::GetControlNamed(const std::string& name) const
{
    // find, unlike the index operator, adds no entry for an unknown name.
    Controls::const_iterator found = m_Controls.find(name);
    return found != m_Controls.end() ? &found->second : nullptr;
}

std::string NamedKeyControlList::GetNameOfControl(int id) const
{
    // The map is keyed by name, so an ID needs a walk through the entries.
    for (const Controls::value_type& entry : m_Controls)
        if (entry.second.ID == id)
            return entry.first;
    return std::string();
}
}
