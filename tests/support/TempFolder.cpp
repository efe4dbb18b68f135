/*
 * Creates a uniquely named scratch folder for a test, gives byte-exact access to files in it by
 * relative path, and deletes the whole tree on destruction.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "mirufeza-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern + "/";
    fs::create_directory(m_path + "s");
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Tests take write bits away; give them back so that everything can go.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows symbolic links, so a link could alter a target outside this
        // folder.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The iteration above does not visit the top folder itself.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::read(const std::string &relative) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(m_path + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void TempFolder::write(const std::string &relative, const std::string &bytes) const
{
    std::ofstream out(m_path + relative, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool TempFolder::exists(const std::string &relative) const
{
    return fs::exists(m_path + relative);
}
