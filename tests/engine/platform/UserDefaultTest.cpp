/*
 * Checks that the settings store keeps its values across restarts, falls back to defaults when its
 * file is damaged, and replaces that file by rename. The store is a process-wide instance shared
 * by the tests, so the fixture points it at a new file before a test and resets it afterwards.
 * Setters change values in memory, flush() writes them out, and restart() sets the same path again
 * to load from disk. A typical test therefore runs set, flush, restart, get; leaving out the flush
 * would lose the values.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/engine/platform/LogCapture.h"
#include "tests/engine/platform/TempFolder.h"

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

using engine::UserDefault;
using platform_test::LogCapture;
using platform_test::TempFolder;

// Each test gets a store file of its own in a fresh folder; a reload is a restart.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "data" folder does not exist yet, so the first flush has to make it.
        m_storePath = m_folder.at("data/UserDefault.xml");
        m_store->setFilePath(m_storePath);
    }

    // Runs before the fixture's members are destroyed, so the store lets go of its state while the
    // folder still exists.
    void TearDown() override { m_store->reset(); }

    void restart() { m_store->setFilePath(m_storePath); }

    UserDefault* m_store = UserDefault::getInstance();
    TempFolder m_folder;
    std::string m_storePath;
};

TEST_F(UserDefaultTest, FlushedValuesSurviveARestart)
{
    EXPECT_EQ(m_store->getIntegerForKey("LanguageType", -1), -1); // a first run
    EXPECT_TRUE(m_store->getBoolForKey("isFirstPlay", true));

    m_store->setIntegerForKey("LanguageType", 1);
    // The lowest int is an edge case for parsing: its magnitude, 2147483648, does not fit in a
    // positive int.
    m_store->setIntegerForKey("lowest", INT_MIN);
    m_store->setBoolForKey("isFirstPlay", false);
    m_store->setBoolForKey("isChoiseStoryHappened", true);
    // Read back below with exact equality, so the text in the file needs enough digits to give the
    // same float again.
    m_store->setFloatForKey("volume", 0.1f);
    // Markup characters, an entity that must not be decoded twice, outer spaces and non-ASCII
    // letters all have to come back unchanged.
    m_store->setStringForKey("name", "  <b>&amp; \"Ünï\"  ");
    m_store->setStringForKey("blank", "");
    ASSERT_TRUE(m_store->flush()); // also makes the missing "data" folder

    restart();
    // The defaults passed from here on differ from the stored values, so a lost key cannot pass
    // for a kept one.
    EXPECT_EQ(m_store->getIntegerForKey("LanguageType", -1), 1);
    EXPECT_EQ(m_store->getIntegerForKey("lowest", 0), INT_MIN);
    EXPECT_FALSE(m_store->getBoolForKey("isFirstPlay", true));
    EXPECT_TRUE(m_store->getBoolForKey("isChoiseStoryHappened", false));
    EXPECT_EQ(m_store->getFloatForKey("volume", 0.0f), 0.1f);
    EXPECT_EQ(m_store->getStringForKey("name", "x"), "  <b>&amp; \"Ünï\"  ");
    // A stored empty string counts as a value: the default "x" must not replace it.
    EXPECT_EQ(m_store->getStringForKey("blank", "x"), "");
    EXPECT_EQ(m_store->getIntegerForKey("isEffectMute", 0), 0); // never set

    // A later flush keeps what was there and adds the change.
    m_store->setIntegerForKey("isEffectMute", 1);
    ASSERT_TRUE(m_store->flush());
    restart();
    EXPECT_EQ(m_store->getIntegerForKey("isEffectMute", 0), 1);
    EXPECT_EQ(m_store->getIntegerForKey("LanguageType", -1), 1);
}

TEST_F(UserDefaultTest, BrokenStoresGiveTheDefaultsAndRecover)
{
    m_store->setIntegerForKey("LanguageType", 1);
    ASSERT_TRUE(m_store->flush());
    const std::string good = TempFolder::read(m_storePath);

    struct Case {
        const char* name;
        std::string content;
    };
    // The garbage case gives its length because a zero byte would otherwise end the string after
    // one character. The 13 bytes are the twelve written out plus the literal's own terminator.
    const Case cases[] = {
        {"cut off half way", good.substr(0, good.size() / 2)},
        {"cut off before the end tag", good.substr(0, good.size() - 10)},
        {"garbage bytes", std::string("\x7f\x00\xff\xfe garbage", 13)},
        {"an empty file", ""},
        {"a list instead of a dictionary", "<plist><array><integer>1</integer></array></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.write("data/UserDefault.xml", c.content);
        // A new capture for each case starts the line count at zero.
        LogCapture log;
        restart();
        // In the first case the store still holds 1 in memory before the restart, so getting -1
        // shows that loading a broken file also drops the old values.
        EXPECT_EQ(m_store->getIntegerForKey("LanguageType", -1), -1);
        EXPECT_EQ(log.lines().size(), 1u);

        // The next flush writes a sound store again.
        m_store->setBoolForKey("isFirstPlay", false);
        ASSERT_TRUE(m_store->flush());
        restart();
        EXPECT_FALSE(m_store->getBoolForKey("isFirstPlay", true));
        // Still one line: loading the repaired store added no message.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(UserDefaultTest, AWriteCutOffBeforeTheRenameKeepsTheOldStore)
{
    m_store->setBoolForKey("isFirstRunAfterInstall", false);
    ASSERT_TRUE(m_store->flush());
    // A kill during the next flush leaves a half-written temporary file beside the store.
    m_folder.write("data/UserDefault.xml.tmp", "<?xml version=\"1.0\"?><plist><dict><key>isFir");

    LogCapture log;
    restart();
    EXPECT_FALSE(m_store->getBoolForKey("isFirstRunAfterInstall", true));
    // The leftover temporary file is neither loaded nor reported.
    EXPECT_TRUE(log.lines().empty());

    m_store->setBoolForKey("isFirstPlay", false);
    ASSERT_TRUE(m_store->flush());
    restart();
    EXPECT_FALSE(m_store->getBoolForKey("isFirstPlay", true));
    EXPECT_FALSE(m_store->getBoolForKey("isFirstRunAfterInstall", true));
    // A successful flush leaves no temporary file behind, neither the planted one nor its own.
    EXPECT_FALSE(std::filesystem::exists(m_storePath + ".tmp"));
}

TEST_F(UserDefaultTest, FlushNeverRewritesTheStoreInPlace)
{
    m_store->setIntegerForKey("isBGMusicMute", 1);
    ASSERT_TRUE(m_store->flush());
    const std::string before = TempFolder::read(m_storePath);

    // Whoever holds the old file open (as a reader at the moment of a kill would) keeps a
    // whole document: the new store arrives by rename, never by truncating the old one.
    const int oldFile = ::open(m_storePath.c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);
    m_store->setIntegerForKey("isBGMusicMute", 0);
    // Makes the new document much longer than the old one, so writing in place would show through
    // the old descriptor.
    m_store->setStringForKey("padding", std::string(4096, 'x'));
    ASSERT_TRUE(m_store->flush());
    // The 16 spare bytes let the read return more than the old length if the old file has grown.
    std::string seen(before.size() + 16, '\0');
    const ssize_t got = ::pread(oldFile, seen.data(), seen.size(), 0);
    ::close(oldFile);
    // Must come before the resize: -1 cast to size_t would ask for an enormous string.
    ASSERT_GE(got, 0);
    seen.resize(static_cast<size_t>(got));
    EXPECT_EQ(seen, before);

    restart();
    EXPECT_EQ(m_store->getIntegerForKey("isBGMusicMute", 1), 0);
}

TEST_F(UserDefaultTest, AFailedFlushKeepsTheValuesAndTriesAgain)
{
    // A file stands where the store's folder belongs.
    m_folder.write("data", "not a folder");
    LogCapture log;
    m_store->setIntegerForKey("LanguageType", 1);
    // The folder "data" cannot be made while a plain file has that name.
    EXPECT_FALSE(m_store->flush());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(m_store->getIntegerForKey("LanguageType", -1), 1);

    std::filesystem::remove(m_folder.at("data"));
    // No setter ran since the failure, so the store must still know it has unsaved values. Had the
    // failed flush marked them as written, the reload below would give -1.
    EXPECT_TRUE(m_store->flush());
    restart();
    EXPECT_EQ(m_store->getIntegerForKey("LanguageType", -1), 1);
}

TEST_F(UserDefaultTest, GettersConvertBetweenKinds)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*set)(UserDefault*);
        int asInt;
        bool asBool;
        const char* asString;
    };
    // The getters are called with the defaults 7, true and "default". A real loses its fraction as
    // an int (2.5 gives 2) and is held at INT_MAX when too large, while as a bool 0.1 is still
    // true. Text has to be a number as a whole: "12" gives 12, but "3x" falls back to 7.
    const Case cases[] = {
        {"a bool", [](UserDefault* s) { s->setBoolForKey("k", true); }, 1, true, "true"},
        {"a zero int", [](UserDefault* s) { s->setIntegerForKey("k", 0); }, 0, false, "0"},
        {"a real", [](UserDefault* s) { s->setFloatForKey("k", 2.5f); }, 2, true, "2.5"},
        {"a fraction", [](UserDefault* s) { s->setFloatForKey("k", 0.1f); }, 0, true, "0.1"},
        {"a huge real", [](UserDefault* s) { s->setFloatForKey("k", 1e30f); }, INT_MAX, true,
         "1e+30"},
        {"a number in text", [](UserDefault* s) { s->setStringForKey("k", "12"); }, 12, true, "12"},
        {"a word", [](UserDefault* s) { s->setStringForKey("k", "abc"); }, 7, true, "abc"},
        {"a number with a tail", [](UserDefault* s) { s->setStringForKey("k", "3x"); }, 7, true,
         "3x"},
        {"false in text", [](UserDefault* s) { s->setStringForKey("k", "false"); }, 7, false,
         "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(m_store);
        // The file may hold a value in another form than memory does, so both passes must give the
        // same answers. The second flush has no new change to write and must still return true.
        for (int pass = 0; pass < 2; ++pass) { // in memory, then read back from the file
            SCOPED_TRACE(pass == 0 ? "in memory" : "after a restart");
            EXPECT_EQ(m_store->getIntegerForKey("k", 7), c.asInt);
            EXPECT_EQ(m_store->getBoolForKey("k", true), c.asBool);
            EXPECT_EQ(m_store->getStringForKey("k", "default"), c.asString);
            ASSERT_TRUE(m_store->flush());
            restart();
        }
    }
}

} // namespace
