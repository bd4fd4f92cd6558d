/*
 * Replaces glXMakeCurrent for the whole process: this exported definition records each requested
 * drawable in a list guarded by a mutex, then forwards the call to the next definition found with
 * RTLD_NEXT. drawables returns a copy, and clear empties the list under the same mutex.
 */
#include "GlxCurrentLog.h"

#include <GL/glx.h>

#include <dlfcn.h>

#include <mutex>

namespace {

std::mutex s_mutex;
std::vector<unsigned long> s_drawables;

} // namespace

std::vector<unsigned long> GlxCurrentLog::drawables()
{
    const std::lock_guard<std::mutex> lock(s_mutex);
    return s_drawables;
}

void GlxCurrentLog::clear()
{
    const std::lock_guard<std::mutex> lock(s_mutex);
    s_drawables.clear();
}

extern "C" __attribute__((visibility("default"))) Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context)
{
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        s_drawables.push_back(drawable);
    }
    using MakeCurrent = Bool (*)(Display*, GLXDrawable, GLXContext);
    // Looked up once, on the first call; the lock was released in the block above, so the real
    // call does not run while holding it.
    static const auto next = reinterpret_cast<MakeCurrent>(dlsym(RTLD_NEXT, "glXMakeCurrent"));
    return next(display, drawable, context);
}
