/*
 * Queries the sound table and pins its keys, files and playback settings. Each test starts in
 * Chinese on a store of its own. Lis answers a section query with records in key order and Tem
 * answers a full key with one record or null. Because Lis hands out a shared buffer, its result
 * goes through keysOf, or is walked at once, before the next query. The later tests check that
 * failed lookups and language changes leave the groups as they were.
 */
#include "tests/app/TemporaryStoreTest.h"

#include <string>
#include <vector>

#include "app/SoundTemplate.h"
#include "engine/base/Log.h"

namespace {

using engine::LanguageType;

class SoundTemplateTest : public TemporaryStoreTest {
protected:
    // The base set-up runs first because it redirects the store and releases the language setting;
    // a language chosen before it would not last.
    void SetUp() override
    {
        TemporaryStoreTest::SetUp();
        useLanguage(LanguageType::CHINESE);
    }
};

// Copies the keys out of the shared result buffer before the next query overwrites it.
std::vector<std::string> keysOf(const std::vector<SoundTemplate*>& records)
{
    // A null record becomes "<null>", so a damaged section list fails the comparison with a
    // readable entry rather than crashing.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : records)
        keys.push_back(record ? record->key : "<null>");
    return keys;
}

// Cuts at each separator and keeps empty pieces, so n separators give n + 1 pieces. An empty
// string gives one empty piece, which is why groups without files are listed below with {""} and
// not {}.
std::vector<std::string> splitFiles(const std::string& fileNames)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : fileNames) {
        if (c == SoundTemplate::kFileSeparator) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    pieces.push_back(piece);
    return pieces;
}

// In key order the numbered groups precede the common ones, since digits sort before letters:
// "spa_015" comes before "spa_common_01".
const std::vector<std::string> kSpaKeys = {
    "Spa:spa_001",       "Spa:spa_002",       "Spa:spa_003", "Spa:spa_004", "Spa:spa_005",
    "Spa:spa_006",       "Spa:spa_007",       "Spa:spa_008", "Spa:spa_009", "Spa:spa_010",
    "Spa:spa_011",       "Spa:spa_012",       "Spa:spa_013", "Spa:spa_014", "Spa:spa_015",
    "Spa:spa_common_01", "Spa:spa_common_02",
};

// Starts at makeup_02. The absent makeup_01 serves as an unknown key further down.
const std::vector<std::string> kMakeupKeys = {
    "Makeup:makeup_02", "Makeup:makeup_03",        "Makeup:makeup_04",        "Makeup:makeup_05",
    "Makeup:makeup_06", "Makeup:makeup_07",        "Makeup:makeup_08",        "Makeup:makeup_09",
    "Makeup:makeup_10", "Makeup:makeup_common_01", "Makeup:makeup_common_02",
};

TEST_F(SoundTemplateTest, SectionWithOrWithoutColonGivesTheSameGroupsInKeyOrder)
{
    // Both results are copied at once; holding the two returned lists side by side would compare
    // the shared buffer with itself.
    const std::vector<std::string> bare = keysOf(SoundTemplate::Lis("Spa"));
    const std::vector<std::string> withColon = keysOf(SoundTemplate::Lis("Spa:"));
    EXPECT_EQ(bare, kSpaKeys);
    EXPECT_EQ(withColon, kSpaKeys);
}

TEST_F(SoundTemplateTest, SectionQueryMatchesWholeSectionNamesOnly)
{
    struct Case {
        const char* section;
        std::vector<std::string> keys;
    };
    // The empty section and the lone colon must give nothing rather than the whole table. "Sp" and
    // "Spa:spa_00" rule out plain prefix matching, which would return the spa groups for the one
    // and spa_001 to spa_009 for the other.
    const Case cases[] = {
        {"Home", {}}, // a page without sounds of its own
        {"", {}},
        {":", {}},
        {"Sp", {}},                       // part of a section name
        {"spa", {}},                      // sections are case sensitive
        {"Spa:spa_00", {}},               // part of a key
        {"Spa:spa_001", {"Spa:spa_001"}}, // a whole key names that group
        {"Welcome", {"Welcome:Welcome_girl"}},
        {"Choose", {"Choose:choose_common_01", "Choose:choose_common_11"}},
        {"Dressup",
         {"Dressup:dressup_common_01", "Dressup:dressup_common_02", "Dressup:dressup_mgWater",
          "Dressup:dressup_star01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(keysOf(SoundTemplate::Lis(c.section)), c.keys);
    }
}

TEST_F(SoundTemplateTest, TableHoldsTheHundredAndOneGroupsOfItsElevenSections)
{
    struct Case {
        const char* section;
        size_t count;
        const char* firstKey;
        const char* lastKey;
    };
    // The counts add up to the total checked at the end: 10 + 12 + 1 + 7 + 7 + 21 + 2 + 17 + 11 +
    // 4 + 9 = 101. A group added to one of these sections needs its count and the total raised
    // together, and the first or last key changed if it sorts there.
    const Case cases[] = {
        {"Common", 10, "Common:button", "Common:underwater"},
        {"BGM", 12, "BGM:BGM_Choose_Dressup", "BGM:BGM_Story"},
        {"Welcome", 1, "Welcome:Welcome_girl", "Welcome:Welcome_girl"},
        {"Story", 7, "Story:fish1", "Story:story_006"},
        {"DessUpSelect", 7, "DessUpSelect:story_007", "DessUpSelect:story_013"},
        {"Show", 21, "Show:choose_show_001", "Show:show_other_02"},
        {"Choose", 2, "Choose:choose_common_01", "Choose:choose_common_11"},
        {"Spa", 17, "Spa:spa_001", "Spa:spa_common_02"},
        {"Makeup", 11, "Makeup:makeup_02", "Makeup:makeup_common_02"},
        {"Dressup", 4, "Dressup:dressup_common_01", "Dressup:dressup_star01"},
        {"MgRoom", 9, "MgRoom:mgRoom_001", "MgRoom:mgRoom_009"},
    };
    size_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const std::vector<std::string> keys = keysOf(SoundTemplate::Lis(c.section));
        // Has to be an assertion that stops the test, because front and back below are undefined
        // on an empty list.
        ASSERT_EQ(keys.size(), c.count);
        EXPECT_EQ(keys.front(), c.firstKey);
        EXPECT_EQ(keys.back(), c.lastKey);
        total += keys.size();
    }
    EXPECT_EQ(total, 101u);
}

TEST_F(SoundTemplateTest, GroupsCarryTheirFilesAndSettings)
{
    struct Case {
        const char* key;
        std::vector<std::string> files;
        float durationSec;
        bool loop;
        float volume;
    };
    // A sample that covers the variations: looping groups, volume 2, durations of 1 and 2 seconds,
    // several files, and no file at all. A duration of 0 means the group has no time limit.
    const Case cases[] = {
        // the first and the last group of the table
        {"Common:button", {"sound/button.mp3"}, 0.0f, false, 1.0f},
        {"MgRoom:mgRoom_009", {"sound/spa_glitter.mp3"}, 0.0f, false, 1.0f},
        {"Common:camera", {"sound/camera.wav"}, 0.0f, false, 1.0f},
        {"Common:title_button", {"sound/title_button.mp3"}, 0.0f, false, 2.0f},
        {"Common:underwater", {"sound/Amb_underwater.mp3"}, 0.0f, true, 1.0f},
        {"BGM:BGM_Homepage", {"sound/Music_Homepage.mp3"}, 0.0f, false, 1.0f},
        {"BGM:BGM_Show3", {"sound/Music_Underwater.mp3"}, 0.0f, false, 1.0f},
        {"Story:fish1", {"sound/fall_water1.mp3"}, 0.0f, false, 2.0f},
        {"DessUpSelect:story_013", {"sound/Voice_witch_3.mp3"}, 0.0f, false, 1.0f},
        {"Show:show_girl_01", {"sound/Voice_Nalora_new.mp3"}, 0.0f, false, 1.0f},
        {"Show:show_other_01", {"sound/ocean.mp3"}, 0.0f, true, 1.0f},
        {"Show:show_other_02", {"sound/seagull_1.mp3", "sound/seagull_2.mp3"}, 0.0f, false, 1.0f},
        {"Choose:choose_common_11",
         {"sound/choose_common_11.mp3", "sound/choose_common_12.mp3", "sound/choose_common_13.mp3",
          "sound/choose_common_14.mp3", "sound/choose_common_15.mp3"},
         0.0f,
         false,
         1.0f},
        {"Spa:spa_001", {"sound/sfx_shower.mp3"}, 0.0f, true, 1.0f},
        {"Spa:spa_004", {"sound/spa_glitter.mp3"}, 2.0f, false, 1.0f},
        {"Spa:spa_007", {"sound/spa_006.mp3"}, 1.0f, false, 1.0f},
        {"Spa:spa_014", {"sound/Spa_spa_014.mp3"}, 0.0f, false, 1.0f},
        {"Spa:spa_015", {""}, 0.0f, false, 1.0f},
        {"Makeup:makeup_03", {"sound/spa_glitter.mp3"}, 2.0f, false, 1.0f},
        {"Makeup:makeup_05", {""}, 1.0f, false, 1.0f},
        {"Makeup:makeup_10", {"sound/selected.mp3"}, 0.0f, false, 1.0f},
        {"Dressup:dressup_mgWater", {"sound/spray.mp3"}, 0.0f, false, 1.0f},
        {"MgRoom:mgRoom_004", {"sound/boil.mp3"}, 0.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const SoundTemplate* group = SoundTemplate::Tem(c.key);
        // Stops here on a missing key, since the checks below read through the pointer.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->key, c.key);
        EXPECT_EQ(splitFiles(group->fileNames), c.files);
        EXPECT_FLOAT_EQ(group->duration, c.durationSec);
        EXPECT_EQ(group->loop, c.loop);
        EXPECT_FLOAT_EQ(group->volume, c.volume);
    }
}

TEST_F(SoundTemplateTest, EveryGroupPicksWithoutRepetitionStartsAtOnceAndIsNeverBlocked)
{
    const char* sections[] = {"Common", "BGM", "Welcome", "Story",   "DessUpSelect", "Show",
                              "Choose", "Spa", "Makeup",  "Dressup", "MgRoom"};
    // Collects the groups without files instead of failing on them, so the exact set can be
    // compared after the loop.
    std::vector<std::string> silent;
    for (const char* section : sections) {
        for (const SoundTemplate* group : SoundTemplate::Lis(section)) {
            SCOPED_TRACE(group->key);
            EXPECT_EQ(group->playMode, SoundTemplate::kModeNoRepetitionRandom);
            EXPECT_FLOAT_EQ(group->delay, 0.0f);
            EXPECT_TRUE(group->blockedBy.empty());
            if (group->fileNames.empty()) {
                silent.push_back(group->key);
                // Splitting an empty list would give one empty piece, and that would fail the
                // folder check below.
                continue;
            }
            for (const std::string& file : splitFiles(group->fileNames)) {
                // Searching backwards from position 0 can match at the very start alone, so this
                // is a prefix test.
                EXPECT_EQ(file.rfind("sound/", 0), 0u) << file;
            }
        }
    }
    // The order follows the sections array and then the keys, so the spa group stands before the
    // makeup ones.
    const std::vector<std::string> expectedSilent = {"Spa:spa_015", "Makeup:makeup_04",
                                                     "Makeup:makeup_05", "Makeup:makeup_06",
                                                     "Makeup:makeup_07"};
    EXPECT_EQ(silent, expectedSilent);
}

// A lookup of a key the table lacks (the makeup page's cotton pad asks for "Makeup:makeup_01")
// must leave the table alone; entering the key without a record made the next preload of the
// section hand out a null group.
TEST_F(SoundTemplateTest, UnknownKeyLeavesItsSectionListIntact)
{
    struct Case {
        const char* unknownKey;
        const char* section;
        const std::vector<std::string>* keys;
    };
    // "Spa:" is a valid section for Lis but no full key, so Tem has to refuse it like the others.
    const Case cases[] = {
        {"Makeup:makeup_01", "Makeup", &kMakeupKeys},
        {"Spa:nope", "Spa", &kSpaKeys},
        {"Spa:", "Spa", &kSpaKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unknownKey);
        EXPECT_EQ(SoundTemplate::Tem(c.unknownKey), nullptr);
        // Asked a second time because the first miss might have entered the key, and the repeat
        // would then find something.
        EXPECT_EQ(SoundTemplate::Tem(c.unknownKey), nullptr);
        EXPECT_EQ(keysOf(SoundTemplate::Lis(c.section)), *c.keys);
    }
}

TEST_F(SoundTemplateTest, UnknownKeyIsReportedOnceHoweverOftenItIsAskedFor)
{
    // Fill for one language, then switch: the refill starts a fresh report.
    EXPECT_NE(SoundTemplate::Tem("Story:story_001"), nullptr);
    useLanguage(LanguageType::ENGLISH);

    std::vector<std::string> lines;
    // The hook holds a reference to the local lines, so it must be removed before this function
    // returns.
    engine::setLogHook([&lines](const std::string& text) { lines.push_back(text); });
    engine::setLogToStandardError(false);
    for (int touch = 0; touch < 3; ++touch) {
        EXPECT_EQ(SoundTemplate::Tem("Story:not_a_group"), nullptr);
    }
    // A successful lookup after the misses must not add a line of its own.
    EXPECT_NE(SoundTemplate::Tem("Story:story_001"), nullptr);
    // Logging is put back before the assertions. A failing ASSERT_EQ returns at once and would
    // otherwise leave a hook that writes to a destroyed vector.
    engine::setLogHook({});
    engine::setLogToStandardError(true);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "ConfigDataTemplate::Tem: unknown key Story:not_a_group");
}

// The sound groups are the same in every language, but a language change refills the table.
TEST_F(SoundTemplateTest, LanguageChangeRefillsTheSameGroups)
{
    // Holds copied strings, so the comparison does not depend on records from before the refill.
    const std::vector<std::string> before = keysOf(SoundTemplate::Lis("Show"));
    useLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(keysOf(SoundTemplate::Lis("Show")), before);
    // Fetched again after the language change rather than kept across it, as the refill may
    // replace the records.
    const SoundTemplate* fish = SoundTemplate::Tem("Story:fish1");
    ASSERT_NE(fish, nullptr);
    EXPECT_FLOAT_EQ(fish->volume, 2.0f);
}

} // namespace
