/*
 * Creates a directory with a unique name in the system temp folder, builds paths inside it and
 * writes files there, and deletes the whole tree when the object is destroyed.
 */
#include "tests/kernel/support/TempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

TempDirectory::TempDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so on success pattern holds the created path;
    // on failure the constructor throws, so no object is left without a directory.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    m_path = pattern;
}

TempDirectory::~TempDirectory()
{
    // Errors from removal are dropped, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDirectory::File(const std::string& name) const
{
    return (m_path / name).string();
}

std::string TempDirectory::Write(const std::string& name, const std::string& content) const
{
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}
