#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/ConfigLanguageSetting.h"
#include "engine/platform/Application.h"
#include "engine/platform/UserDefault.h"

// Points the user-defaults store at a fresh file of the test's own, so no test reads or
// writes the player's store, and forgets the language read by an earlier test.
class TemporaryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("app_store_") + info->test_suite_name() + "_" + info->name() + ".xml";
        for (char& c : name)
            if (c == '/') c = '_';
        m_storePath = (std::filesystem::path(::testing::TempDir()) / name).string();
        removeStoreFile();
        engine::UserDefault::getInstance()->setFilePath(m_storePath);
        engine::Application::clearCurrentLanguage();
        ConfigLanguageSetting::release();
    }

    void TearDown() override
    {
        ConfigLanguageSetting::release();
        engine::Application::clearCurrentLanguage();
        engine::UserDefault::getInstance()->reset();
        removeStoreFile();
    }

    // The language the tables are filled for, as the launch sets it.
    static void useLanguage(engine::LanguageType language)
    {
        ConfigLanguageSetting::instance()->setCurLanguage(static_cast<int>(language));
    }

    // What a restart would find in the store file.
    int storedLanguageAfterRestart()
    {
        engine::UserDefault::getInstance()->setFilePath(m_storePath);
        return engine::UserDefault::getInstance()->getIntegerForKey(
            ConfigLanguageSetting::kStoreKey, -100);
    }

    std::string m_storePath;

private:
    void removeStoreFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_storePath, ignored);
    }
};
