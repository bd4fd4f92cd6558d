#pragma once

namespace desk {

// The keyboard's lock keys as the X server's keyboard extension reports them.
struct LockKeyState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;

    // False when no X display is available (the state is then all off).
    static bool query(LockKeyState& state);
    bool operator==(const LockKeyState& other) const
    {
        return capsLock == other.capsLock && numLock == other.numLock && scrollLock == other.scrollLock;
    }
};

} // namespace desk
