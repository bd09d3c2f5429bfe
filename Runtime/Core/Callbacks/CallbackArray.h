// CallbackArray: six slots of parameterless functions, called in slot order. Modules register
// into the arrays of GlobalCallbacks when their classes initialise.
#pragma once

class CallbackArray
{
public:
    typedef void (*FunctionType)();
    enum { kMaxCallback = 6 };

    constexpr CallbackArray() : m_Callbacks() {}

    // The slot used, or kMaxCallback when every slot is taken (the function is then dropped).
    int Register(FunctionType function)
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            if (m_Callbacks[i] == nullptr)
            {
                m_Callbacks[i] = function;
                return i;
            }
        }
        return kMaxCallback;
    }

    void Unregister(FunctionType function)
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            if (m_Callbacks[i] == function)
                m_Callbacks[i] = nullptr;
        }
    }

    void Invoke() const
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            if (m_Callbacks[i] != nullptr)
                m_Callbacks[i]();
        }
    }

private:
    FunctionType m_Callbacks[kMaxCallback];
};
