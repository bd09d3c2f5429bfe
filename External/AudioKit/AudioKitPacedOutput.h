// The pace of outputs without a device clock of their own: the mixer may run as many blocks
// ahead of the real-time clock as the output's buffer count allows.
#pragma once

#include <ctime>

namespace AudioKit
{
class RealTimePace
{
public:
    void Start(int rate, unsigned int blockFrames, int blockCount)
    {
        m_Rate = rate;
        m_BlockFrames = blockFrames;
        m_BlockCount = blockCount;
        m_Written = 0;
        m_Start = Now();
    }

    int BlocksWanted() const
    {
        const double elapsed = Now() - m_Start;
        const long long due = (long long)(elapsed * m_Rate / m_BlockFrames) + m_BlockCount;
        const long long wanted = due - m_Written;
        return wanted < 0 ? 0 : (wanted > m_BlockCount ? m_BlockCount : (int)wanted);
    }

    void Wrote() { ++m_Written; }

private:
    static double Now()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + now.tv_nsec * 1e-9;
    }

    int m_Rate = 48000;
    unsigned int m_BlockFrames = 1024;
    int m_BlockCount = 4;
    long long m_Written = 0;
    double m_Start = 0.0;
};
}
