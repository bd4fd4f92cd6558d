#pragma once

#include <array>
#include <csignal>
#include <cfenv>

namespace Vessik {

// While it lives, a crash inside Open CASCADE (a null or wild pointer met while reading a
// damaged file) becomes an Open CASCADE exception at the nearest OCC_CATCH_SIGNALS on this
// thread, instead of ending the program. Only the crash signals are taken over, and only
// for that time: every handler the program had is put back afterwards, so Ctrl+C and the
// program's own crash handling behave as before outside a read.
class CrashSignalGuard
{
public:
    CrashSignalGuard();
    ~CrashSignalGuard();

    CrashSignalGuard(const CrashSignalGuard&) = delete;
    CrashSignalGuard& operator=(const CrashSignalGuard&) = delete;

private:
    static bool IsCrashSignal(int signal);

    std::array<struct sigaction, NSIG> m_saved{};
    std::fenv_t m_floatingPointEnvironment{};
};

} // namespace Vessik
