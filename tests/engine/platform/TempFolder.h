/*
 * Gives a test a private directory for the lifetime of one object: construction makes it,
 * destruction deletes it. In between, the helpers turn relative names into paths inside it and
 * move whole files in and out as raw bytes.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kt-platform-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so afterwards `pattern` holds the real
        // folder name; on failure m_path stays empty.
        if (::mkdtemp(pattern.data())) m_path = pattern + "/";
        EXPECT_FALSE(m_path.empty()) << "cannot make a temporary folder";
    }

    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Absolute, ending with "/".
    const std::string& path() const { return m_path; }
    std::string at(const std::string& relative) const { return m_path + relative; }

    // Writes `content` to the relative path, making the folders on the way.
    std::string write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path file = at(relative);
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        EXPECT_TRUE(out.good()) << "cannot write " << file;
        return file.string();
    }

    // Takes a full path, unlike write(). A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

} // namespace platform_test
