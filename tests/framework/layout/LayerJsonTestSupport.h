#pragma once

// A temporary content root for layout tests: layout files are written as text and the
// pictures they name are drawn at run time, so no binary file lives in the repository.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"

namespace layouttest {

class ContentRoot {
public:
    ContentRoot()
    {
        static std::atomic<int> counter{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("kt-layout-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code error;
        std::filesystem::create_directories(m_root, error);
        auto* files = engine::FileUtils::getInstance();
        m_previousRoot = files->getContentRoot();
        files->setContentRoot(m_root.string());
    }
    ~ContentRoot()
    {
        engine::FileUtils::getInstance()->setContentRoot(m_previousRoot);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

    void write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_root / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // An opaque picture of that size.
    void picture(const std::string& name, int width, int height) const
    {
        const std::filesystem::path path = m_root / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 200);
        engine::Image* image = engine::Image::createWithRawData(width, height, pixels.data());
        if (image) (void)image->saveToFile(path.string());
    }

private:
    std::filesystem::path m_root;
    std::string m_previousRoot;
};

// A version-2 document: a root object of `rootCtype` holding `children` (a JSON array body),
// and `timeline` (members of the content object, such as "Animation": ...) when given.
inline std::string layout(const std::string& children, const std::string& timeline = "",
                          const std::string& rootCtype = "GameNodeObjectData",
                          const std::string& rootExtra = "")
{
    std::string text = R"({"Content":{"Content":{"ObjectData":{"ctype":")" + rootCtype +
                       R"(","Name":"Scene")" + rootExtra + R"(,"Children":[)" + children + "]}";
    if (!timeline.empty()) text += "," + timeline;
    text += "}}}";
    return text;
}

} // namespace layouttest
