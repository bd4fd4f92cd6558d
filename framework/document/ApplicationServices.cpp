/*
 * Holds the application-services pointer that instance returns; it starts null.
 */
#include "framework/document/ApplicationServices.h"

namespace desk {

ApplicationServices* ApplicationServices::s_instance = nullptr;

ApplicationServices* ApplicationServices::instance()
{
    return s_instance;
}

} // namespace desk
