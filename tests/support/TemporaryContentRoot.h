#pragma once

#include <string>

#include "tests/support/TemporaryFolder.h"

namespace test {

// A temporary folder that serves as the engine's content root while it is installed:
// relative names resolve into it, and every file written into it is found at once (the
// file lookups are forgotten after each write). remove() puts the previous root back.
//
//   TemporaryContentRoot content;
//   content.install("pictures");
//   content.writePicture("base/none.png", 4, 4, engine::Color4B(255, 0, 255, 255));
class TemporaryContentRoot : public TemporaryFolder {
public:
    TemporaryContentRoot() = default;
    ~TemporaryContentRoot() override;

    // A new folder (see make) set as the content root, the previous root remembered;
    // false when no folder could be made (the root is then left as it was).
    bool install(const std::string& prefix);
    // The previous content root back and the folder removed.
    void remove() override;

protected:
    void fileWritten() const override;

private:
    void restoreRoot();

    bool m_installed = false;
    std::string m_previousRoot;
};

} // namespace test
