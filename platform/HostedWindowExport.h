#pragma once

// Symbols of the hosted-window message layer that its users link against.
#define HOSTEDWINDOW_EXPORT __attribute__((visibility("default")))
