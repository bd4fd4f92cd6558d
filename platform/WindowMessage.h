#pragma once

#include <cstdint>
#include <string>

namespace hosted {

// The native window id (an X11 XID) of a hosted window; it fits in 32 bits.
using WindowId = std::uint32_t;

enum class MessageType {
    MouseMove,
    ButtonDown,
    ButtonUp,
    ButtonDoubleClick,
    Wheel,
    KeyDown,
    KeyUp,
    Size,
    Move,
    Close,
    Destroy,
    EraseBackground,
    SetCursor,
    Timer,
    Paint,
};

// Mouse buttons, as flags: a mouse move carries the set of buttons held.
enum MouseButton : unsigned {
    NoButton = 0,
    LeftButton = 1u << 0,
    RightButton = 1u << 1,
    MiddleButton = 1u << 2,
    X1Button = 1u << 3,
    X2Button = 1u << 4,
};

enum KeyModifier : unsigned {
    NoModifier = 0,
    ShiftModifier = 1u << 0,
    ControlModifier = 1u << 1,
    AltModifier = 1u << 2,
    MetaModifier = 1u << 3,
};

// One wheel notch, as the wheel delta of a message counts it.
constexpr int WheelNotch = 120;

// A message sent to a hosted window. Positions and sizes are in the native window's pixels.
struct WindowMessage {
    MessageType type = MessageType::Paint;
    int x = 0;                 // pointer position (mouse messages); client origin on the screen (Move)
    int y = 0;
    unsigned buttons = NoButton;  // buttons held during a mouse message, after a press or release
    MouseButton button = NoButton; // the button pressed or released
    unsigned modifiers = NoModifier;
    int wheelDelta = 0;        // WheelNotch per notch; positive turns away from the user
    int key = 0;               // X keysym of a key message
    std::string text;          // UTF-8 text a key press produces, if any
    int width = 0;             // client size (Size)
    int height = 0;
    unsigned timerId = 0;      // Timer
};

} // namespace hosted
