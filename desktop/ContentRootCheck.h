#pragma once

#include <string>

// Whether the folder the engine reads the game's files from (the content root) holds any:
// without it every page would come up black and the run would still look like a success.
class ContentRootCheck {
public:
    // True when `root` is a folder with at least one entry; else false and `problem` says what
    // is wrong ("does not exist", "is not a folder", "is empty").
    [[nodiscard]] static bool check(const std::string& root, std::string& problem);
    // The lines telling the person running the program where it looked and how to make it.
    [[nodiscard]] static std::string advice(const std::string& root, const std::string& problem);
};
