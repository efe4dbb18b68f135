#pragma once

#include <string>

// A fresh folder under $TMPDIR laid out like the program's own (with "s/" inside), removed with
// everything in it when the object goes. Tests never write outside it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return m_path; } // with trailing "/"
    std::string settingsFile() const { return m_path + "s/ss.dat"; }

    std::string read(const std::string &relative) const; // whole file, bytes
    void write(const std::string &relative, const std::string &bytes) const;
    bool exists(const std::string &relative) const;

private:
    std::string m_path;
};
