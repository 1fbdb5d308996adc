/*
 * Checks the content root one condition at a time, reporting the first that fails, and builds the
 * advice text around that reason.
 */
#include "desktop/ContentRootCheck.h"

#include <filesystem>
#include <system_error>

bool ContentRootCheck::check(const std::string& root, std::string& problem)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    if (ec || !fs::exists(status)) {
        problem = "does not exist";
        return false;
    }
    if (!fs::is_directory(status)) {
        problem = "is not a folder";
        return false;
    }
    // An unreadable folder is reported through ec instead of an exception. Look at ec before
    // comparing iterators: a failed open also yields the end iterator, which would read as an
    // empty folder.
    const fs::directory_iterator first(root, ec);
    if (ec) {
        problem = "cannot be read (" + ec.message() + ")";
        return false;
    }
    if (first == fs::directory_iterator()) {
        problem = "is empty";
        return false;
    }
    return true;
}

std::string ContentRootCheck::advice(const std::string& root, const std::string& problem)
{
    return "play: no game content: the content root " + root + " " + problem +
           ".\n"
           "play: the build generates it beside the program: run `make play`, or\n"
           "play:   cmake --build --preset release --target kt_content\n"
           "play: or set KT_CONTENT_ROOT to a folder that holds a built content root.\n";
}
