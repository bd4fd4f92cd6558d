/*
 * Lists the classes of the reader registry's readers by name, demangling each reader's dynamic
 * type with the C++ ABI demangler.
 */
#include "RegistryReaders.h"

#include <osgDB/Registry>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string className(const std::type_info& type)
{
    int status = 0;
    // The demangler returns a malloc'd buffer that std::free releases; on any nonzero status the
    // mangled name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? name.get() : type.name();
}

std::vector<std::string> readerClasses()
{
    std::vector<std::string> classes;
    for (const auto& reader : osgDB::Registry::instance()->getReaderWriterList())
        classes.push_back(className(typeid(*reader)));
    return classes;
}
