// The search of a participant's control IDs by hint, and the Tab-stop bookkeeping of key-down
// passes.
#include "Runtime/IMGUI/IDList.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

IDList::IDList()
    : m_TabSearchState(kLookingForFocus)
    , m_FirstKeyControl(-1)
    , m_LastKeyControl(-1)
    , m_PreviousKeyControl(-1)
    , m_NextKeyControl(-1)
    , m_HasKeyboardControl(false)
    , m_IDs(MemLabelId(kMemDynamicArrayId))
    , m_Idx(0)
{
}

void IDList::BeginOnGUI()
{
    m_Idx = 0;
    m_TabSearchState = kLookingForFocus;
    m_FirstKeyControl = -1;
    m_LastKeyControl = -1;
    m_PreviousKeyControl = -1;
    m_NextKeyControl = -1;
    m_HasKeyboardControl = false;
}

int IDList::GetNext(GUIState& state, int hint, int focusType)
{
    return GetNextInternal(state, hint, focusType, nullptr);
}

int IDList::GetNext(GUIState& state, int hint, int focusType, const Rectf& rect)
{
    return GetNextInternal(state, hint, focusType, &rect);
}

int IDList::GetNextInternal(GUIState& state, int hint, int focusType, const Rectf* rect)
{
    const InputEvent& event = state.GetCurrentEvent();
    // Returning before the search leaves both m_Idx and the entries as they were.
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool isKeyboard = ShouldBeKeyboardControl(focusType);
    const int id = CalculateNextFromHintList(state, hint, isKeyboard);
    // A disabled control still gets its ID but is no Tab stop.
    if (isKeyboard && event.type == InputEvent::kKeyDown && state.m_OnGUIState.m_Enabled == 1)
        RecordTabStop(state, id);
    // Both ways out of CalculateNextFromHintList leave m_Idx one past the entry it answered, so
    // m_Idx - 1 is this control.
    if (rect != nullptr && isKeyboard && event.type != InputEvent::kLayout)
        m_IDs[(size_t)m_Idx - 1].rect = *rect;
    return id;
}

// Searches forward only, so entries passed over are not met again in this pass. With hints 5, 7, 9
// and m_Idx 0, asking for 9 answers the third entry and sets m_Idx to 3; asking for 7 then appends
// a fourth. A next pass in the order 9, 7 finds the third and fourth. isKeyboard is stored only in
// a new entry; a found one keeps its own.
int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard)
{
    const int count = (int)m_IDs.size();
    for (int i = m_Idx; i < count; ++i)
    {
        if (m_IDs[(size_t)i].hint != hint)
            continue;
        m_Idx = i + 1;
        // An entry whose ID is 0 counts as not found and ends the search, so a new entry is
        // appended.
        if (m_IDs[(size_t)i].id != 0)
            return m_IDs[(size_t)i].id;
        break;
    }
    // The first hint not found ahead moves the search to the end: every later control of this
    // pass gets a new ID too, and the new order is found again from the next pass on.
    const int id = state.m_EternalGUIState->m_NextControlID++;
    // The width of -1 is what GetRectOfControl tests to tell that no rectangle was recorded.
    m_IDs.push_back(ID { hint, id, isKeyboard, Rectf(-1.0f, -1.0f, -1.0f, -1.0f) });
    m_Idx = (int)m_IDs.size();
    return id;
}

// With stops 4, 5, 6, 7 and focus on 5, the first and previous are 4, the next is 6 and the last
// is 7. If none has the focus, previous follows every stop and ends at 7, while next stays -1.
void IDList::RecordTabStop(GUIState& state, int id)
{
    if (m_TabSearchState == kFocusFound)
    {
        m_NextKeyControl = id;
        m_TabSearchState = kNextFound;
    }
    else if (m_TabSearchState == kLookingForFocus)
    {
        if (m_FirstKeyControl == -1)
            m_FirstKeyControl = id;
        if (id == state.m_MultiFrameGUIState.m_KeyboardControl)
        {
            m_TabSearchState = kFocusFound;
            m_HasKeyboardControl = true;
        }
        else
        {
            m_PreviousKeyControl = id;
        }
    }
    m_LastKeyControl = id;
}

bool IDList::CanHaveKeyboardFocus(int id) const
{
    for (const ID& entry : m_IDs)
        if (entry.id == id)
            return entry.isKeyboard;
    return false;
}

bool IDList::GetRectOfControl(int id, Rectf& rect) const
{
    for (const ID& entry : m_IDs)
    {
        // Without a recorded rectangle the answer is false and rect keeps the caller's value.
        if (entry.id == id && entry.rect.width != -1.0f)
        {
            rect = entry.rect;
            return true;
        }
    }
    return false;
}

void IDList::SetSearchIndex(int index)
{
    if (index >= 0 && index < (int)m_IDs.size())
        m_Idx = index;
}
