#pragma once

#include <vector>

// The drawables that the process asked GLX to make current, in order. The test program
// defines glXMakeCurrent itself, records the drawable and passes the call on to GLX, so the
// render view draws as ever while a test sees which windows it touched.
namespace GlxCurrentLog {

std::vector<unsigned long> drawables();
void clear();

} // namespace GlxCurrentLog
