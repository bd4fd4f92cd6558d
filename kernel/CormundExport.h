#pragma once

// Symbols of the geometry kernel that its users link against; everything else stays hidden.
#define CORMUND_EXPORT __attribute__((visibility("default")))
