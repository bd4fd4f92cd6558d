#include "kernel/CrashSignalGuard.h"

#include <OSD.hxx>

namespace Vessik {

namespace {

// Standard signals only: real-time ones are the program's business and untouched.
constexpr int kLastStandardSignal = 31;

} // namespace

bool CrashSignalGuard::IsCrashSignal(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

CrashSignalGuard::CrashSignalGuard()
{
    std::fegetenv(&m_floatingPointEnvironment);
    for (int signal = 1; signal <= kLastStandardSignal; ++signal)
        ::sigaction(signal, nullptr, &m_saved[signal]);
    OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
    // Open CASCADE also takes interrupt and termination signals; give those back at once.
    for (int signal = 1; signal <= kLastStandardSignal; ++signal)
        if (!IsCrashSignal(signal) && signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &m_saved[signal], nullptr);
}

CrashSignalGuard::~CrashSignalGuard()
{
    for (int signal = 1; signal <= kLastStandardSignal; ++signal)
        if (IsCrashSignal(signal))
            ::sigaction(signal, &m_saved[signal], nullptr);
    std::fesetenv(&m_floatingPointEnvironment);
}

} // namespace Vessik
