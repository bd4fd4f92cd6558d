#include "kernel/CrashSignalGuard.h"

#include <OSD.hxx>

namespace Vessik {

namespace {

// Standard signals only: real-time ones are the program's business and untouched.
constexpr int kLastStandardSignal = 31;
// Enough for Open CASCADE's handler to build its exception and jump back.
constexpr std::size_t kHandlerStackSize = 256 * 1024;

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
    UseOwnHandlerStack();
}

void CrashSignalGuard::UseOwnHandlerStack()
{
    // A fault from an exhausted stack can only be handled on another one.
    m_handlerStack = std::make_unique<char[]>(kHandlerStackSize);
    stack_t handlerStack{};
    handlerStack.ss_sp = m_handlerStack.get();
    handlerStack.ss_size = kHandlerStackSize;
    ::sigaltstack(&handlerStack, &m_savedHandlerStack);
    for (int signal = 1; signal <= kLastStandardSignal; ++signal)
        if (IsCrashSignal(signal))
        {
            struct sigaction action {};
            ::sigaction(signal, nullptr, &action);
            action.sa_flags |= SA_ONSTACK;
            ::sigaction(signal, &action, nullptr);
        }
}

CrashSignalGuard::~CrashSignalGuard()
{
    for (int signal = 1; signal <= kLastStandardSignal; ++signal)
        if (IsCrashSignal(signal))
            ::sigaction(signal, &m_saved[signal], nullptr);
    ::sigaltstack(&m_savedHandlerStack, nullptr);
    std::fesetenv(&m_floatingPointEnvironment);
}

} // namespace Vessik
