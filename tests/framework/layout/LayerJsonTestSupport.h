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

#include "engine/base/Color.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "tests/support/TemporaryContentRoot.h"

namespace layouttest {

// The root is made and installed on construction and removed, with the previous root put
// back, on destruction.
class ContentRoot {
public:
    ContentRoot() { (void)m_root.install("layout"); }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

    void write(const std::string& name, const std::string& text) const
    {
        (void)m_root.writeFile(name, text);
    }

    // An opaque picture of that size.
    void picture(const std::string& name, int width, int height) const
    {
        (void)m_root.writePicture(name, width, height, engine::Color4B(200, 200, 200, 200));
    }

private:
    test::TemporaryContentRoot m_root;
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
