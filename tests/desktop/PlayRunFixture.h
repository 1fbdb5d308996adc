#pragma once

// A test that runs the real `play` program headless in a folder of its own and reads its log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include <sys/wait.h>

#include "tests/support/TestStage.h"

namespace test {

class PlayRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(32, 32);
        std::error_code ec;
        m_folder = std::filesystem::path(m_stage->getDataFolder()) / "run";
        std::filesystem::create_directories(m_folder, ec);
    }
    void TearDown() override { m_stage.reset(); }

    // Runs `play` in the folder with the environment given; returns its exit status.
    int run(const std::string& environment, const std::string& display = "-u DISPLAY")
    {
        const std::string command = "cd '" + m_folder.string() + "' && env -u WAYLAND_DISPLAY " + display + " " +
                                    "ASAN_OPTIONS=detect_leaks=0 " + environment + " '" +
                                    std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const
    {
        std::ifstream file(m_folder / "run.log");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::unique_ptr<test::TestStage> m_stage;
    std::filesystem::path m_folder;
};

} // namespace test
