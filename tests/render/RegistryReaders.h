#pragma once

#include <string>
#include <typeinfo>
#include <vector>

// The class name of a polymorphic object, as written in source.
std::string className(const std::type_info& type);

// The class names of the reader registry's readers, in the order the registry asks them.
std::vector<std::string> readerClasses();
