/*
 * Turns a fixed table of sound groups into SoundTemplate records, which ConfigDataTemplate then
 * holds. Each row states only what differs from group to group; play mode, start delay and the
 * blocking list come from shared constants and are the same in every record. insertRecords walks
 * the rows from top to bottom, builds one heap object for each and passes it to the inherited
 * insert. It is private, and the base class reaches it as a friend. The language name is ignored,
 * so the table has no variants.
 */
#include "app/SoundTemplate.h"

#include <memory>
#include <utility>

namespace {

// Settings every group of this table shares.
constexpr const char* kDefaultPlayMode = SoundTemplate::kModeNoRepetitionRandom;
// A record's delay counts only above 0, so with this value no group waits before it starts. The
// loop below passes the constant for every row; a group with its own delay would need a new column
// in SoundRow.
constexpr float kNoDelaySec = 0.0f;
// A blocking list would hold whole group keys, and those contain ":" themselves, which is why
// kBlockedBySeparator is a comma and not the separator used between files.
constexpr const char* kNotBlocked = "";

// One group: its files joined by ":" ("" for a group that plays nothing), the time after which
// it is stopped (0: played to its end), loop and volume.
struct SoundRow {
    // Section and name joined by ":", as in "Spa:spa_001". The section is part of the text, so it
    // does not depend on where the row stands: "Spa:spa_common_01" comes after the Makeup rows and
    // still belongs to Spa. Several keys may share one file, as the Homepage, Selectpage and Story
    // music do.
    const char* key;
    // Has no default: a row that left it out would hold a null pointer, from which a std::string
    // must not be built. Where a list is split over several source lines the compiler joins the
    // literals, so each piece but the last must end in ":" or two paths would run together.
    // "Choose:choose_common_11" becomes one text with five paths that way.
    const char* fileNames;
    // Seconds. Values are matched to fields by position, so a row that sets only loop or volume
    // must still write this one: "Common:underwater" gives 0.0f, true, and "Common:title_button"
    // gives 0.0f, false, 2.0f.
    float durationSec = 0.0f;
    // The looping rows all keep a duration of 0, so no time limit ends them and they sound until
    // something stops them. The BGM rows leave the flag false.
    bool loop = false;
    // May go above 1: "Common:title_button" and "Story:fish1" use 2.0, while the other rows keep
    // the default.
    float volume = 1.0f;
};

// In insertion order; a key is entered once. "Common", "Story", "Spa" and "Makeup" are
// preloaded when their page (or every page, for "Common") is loaded; the other sections load
// a group when it first plays. "BGM" holds the background music.
const SoundRow kSoundRows[] = {
    {"Common:button", "sound/button.mp3"},
    {"Common:button2", "sound/button2.mp3"},
    {"Common:popup", "sound/popup.mp3"},
    {"Common:close", "sound/close.mp3"},
    {"Common:camera", "sound/camera.wav"},
    {"Common:choose_01", "sound/click.mp3"},
    {"Common:choose_02", "sound/selected.mp3"},
    {"Common:title_button", "sound/title_button.mp3", 0.0f, false, 2.0f},
    {"Common:title_button2", "sound/title_button2.mp3"},
    {"Common:underwater", "sound/Amb_underwater.mp3", 0.0f, true},
    {"BGM:BGM_Homepage", "sound/Music_Homepage.mp3"},
    {"BGM:BGM_Selectpage", "sound/Music_Homepage.mp3"},
    {"BGM:BGM_Story", "sound/Music_Homepage.mp3"},
    {"BGM:BGM_Spa", "sound/Music_Makeup.mp3"},
    {"BGM:BGM_Makeup", "sound/Music_Makeup.mp3"},
    {"BGM:BGM_Choose_Dressup", "sound/Music_Dressup.mp3"},
    {"BGM:BGM_Mgroom", "sound/BGM_Mgroom.mp3"},
    {"BGM:BGM_Dressup_Mermaid", "sound/Music_Makeup.mp3"},
    {"BGM:BGM_Dressup_People", "sound/Music_Makeup.mp3"},
    {"BGM:BGM_Show1", "sound/Music_Beach.mp3"},
    {"BGM:BGM_Show2", "sound/BGM_show2.mp3"},
    {"BGM:BGM_Show3", "sound/Music_Underwater.mp3"},
    {"Welcome:Welcome_girl", "sound/Voice_Title.mp3"},
    {"Story:fish1", "sound/fall_water1.mp3", 0.0f, false, 2.0f},
    {"Story:story_001", "sound/Voice_narrator_2.mp3"},
    {"Story:story_002", "sound/Voice_Nalora_1.mp3"},
    {"Story:story_003", "sound/Voice_Bella_6.mp3"},
    {"Story:story_004", "sound/Voice_Nalora_2.mp3"},
    {"Story:story_005", "sound/Voice_Bella_2.mp3"},
    {"Story:story_006", "sound/Voice_narrator_1.mp3"},
    {"DessUpSelect:story_007", "sound/Voice_narrator_3.mp3"},
    {"DessUpSelect:story_008", "sound/Voice_Nalora_3.mp3"},
    {"DessUpSelect:story_009", "sound/Voice_witch_1.mp3"},
    {"DessUpSelect:story_010", "sound/Voice_Nalora_4.mp3"},
    {"DessUpSelect:story_011", "sound/Voice_witch_2.mp3"},
    {"DessUpSelect:story_012", "sound/Voice_Nalora_5.mp3"},
    {"DessUpSelect:story_013", "sound/Voice_witch_3.mp3"},
    {"Show:choose_show_001", "sound/Voice_Bella_1.mp3"},
    {"Show:choose_show_002", "sound/Voice_Tonia_1.mp3"},
    {"Show:choose_show_003", "sound/boy001_Angus.mp3"},
    {"Show:choose_show_004", "sound/boy002_Robert.mp3"},
    {"Show:show_girl_01", "sound/Voice_Nalora_new.mp3"},
    {"Show:show_girl_02", "sound/Voice_Nalora_6.mp3"},
    {"Show:show_girl_03", "sound/Voice_Nalora_7.mp3"},
    {"Show:show_girl_04", "sound/Voice_Bella_3.mp3"},
    {"Show:show_girl_05", "sound/Voice_Bella_4.mp3"},
    {"Show:show_girl_06", "sound/Voice_Bella_5.mp3"},
    {"Show:show_girl_07", "sound/Voice_Tonia_2.mp3"},
    {"Show:show_girl_08", "sound/Voice_Tonia_3.mp3"},
    {"Show:show_girl_09", "sound/Voice_Tonia_4.mp3"},
    {"Show:show_boy_01", "sound/boy001_Angus_1.mp3"},
    {"Show:show_boy_02", "sound/boy001_Angus_2.mp3"},
    {"Show:show_boy_03", "sound/boy001_Angus_3.mp3"},
    {"Show:show_boy_04", "sound/boy002_Robert_1.mp3"},
    {"Show:show_boy_05", "sound/boy002_Robert_2.mp3"},
    {"Show:show_boy_06", "sound/boy002_Robert_3.mp3"},
    {"Show:show_other_01", "sound/ocean.mp3", 0.0f, true},
    {"Show:show_other_02", "sound/seagull_1.mp3:sound/seagull_2.mp3"},
    {"Choose:choose_common_01", "sound/choose_common_01.mp3:"
                                "sound/choose_common_02.mp3:"
                                "sound/choose_common_03.mp3:"
                                "sound/choose_common_04.mp3:"
                                "sound/choose_common_05.mp3:"
                                "sound/choose_common_06.mp3:"
                                "sound/choose_common_07.mp3:"
                                "sound/choose_common_08.mp3:"
                                "sound/choose_common_09.mp3"},
    {"Choose:choose_common_11", "sound/choose_common_11.mp3:"
                                "sound/choose_common_12.mp3:"
                                "sound/choose_common_13.mp3:"
                                "sound/choose_common_14.mp3:"
                                "sound/choose_common_15.mp3"},
    {"Spa:spa_001", "sound/sfx_shower.mp3", 0.0f, true},
    {"Spa:spa_002", "sound/spa_facial_cleanser.mp3", 1.0f},
    {"Spa:spa_003", "sound/spa_facial_cleanser.mp3", 1.0f},
    {"Spa:spa_004", "sound/spa_glitter.mp3", 2.0f},
    {"Spa:spa_005", "sound/spa_flower.mp3"},
    {"Spa:spa_006", "sound/spa_essence.mp3", 1.0f},
    {"Spa:spa_007", "sound/spa_006.mp3", 1.0f},
    {"Spa:spa_008", "sound/spa_clip.mp3"},
    {"Spa:spa_009", "sound/spa_essence.mp3", 1.0f},
    {"Spa:spa_010", "sound/spa_essence.mp3", 1.0f},
    {"Spa:spa_011", "sound/click.mp3"},
    {"Spa:spa_012", "sound/spa_steam.mp3", 0.0f, true},
    {"Spa:spa_013", "sound/spa_paste.mp3", 1.0f},
    {"Spa:spa_014", "sound/Spa_spa_014.mp3"},
    {"Spa:spa_015", ""},
    {"Makeup:makeup_02", "sound/spa_essence.mp3", 1.0f},
    {"Makeup:makeup_03", "sound/spa_glitter.mp3", 2.0f},
    {"Makeup:makeup_04", "", 1.0f},
    {"Makeup:makeup_05", "", 1.0f},
    {"Makeup:makeup_06", "", 1.0f},
    {"Makeup:makeup_07", "", 1.0f},
    {"Makeup:makeup_08", "sound/spa_glitter.mp3", 1.0f},
    {"Makeup:makeup_09", "sound/spa_essence.mp3", 1.0f},
    {"Makeup:makeup_10", "sound/selected.mp3"},
    {"Spa:spa_common_01", "sound/Voice_Nalora_8.mp3"},
    {"Spa:spa_common_02", "sound/Voice_Nalora_9.mp3"},
    {"Makeup:makeup_common_01", "sound/Voice_Nalora_10.mp3"},
    {"Makeup:makeup_common_02", "sound/Voice_Nalora_11.mp3"},
    {"Dressup:dressup_common_01", "sound/Voice_Nalora_12.mp3"},
    {"Dressup:dressup_common_02", "sound/Voice_Nalora_13.mp3"},
    {"Dressup:dressup_star01", "sound/star.mp3"},
    {"Dressup:dressup_mgWater", "sound/spray.mp3"},
    {"MgRoom:mgRoom_001", "sound/pour_1.mp3"},
    {"MgRoom:mgRoom_002", "sound/fall_water.mp3"},
    {"MgRoom:mgRoom_003", "sound/stir.mp3"},
    {"MgRoom:mgRoom_004", "sound/boil.mp3", 0.0f, true},
    {"MgRoom:mgRoom_005", "sound/magic_wand.mp3"},
    {"MgRoom:mgRoom_006", "sound/pour.mp3"},
    {"MgRoom:mgRoom_007", "sound/bottle.mp3"},
    {"MgRoom:mgRoom_008", "sound/general_touch.mp3"},
    {"MgRoom:mgRoom_009", "sound/spa_glitter.mp3"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
SoundTemplate::SoundTemplate(std::string key, std::string playMode, std::string fileNames,
                             float duration, float delay, bool loop, float volume,
                             std::string blockedBy)
    : key(std::move(key)), playMode(std::move(playMode)), fileNames(std::move(fileNames)),
      duration(duration), delay(delay), loop(loop), volume(volume), blockedBy(std::move(blockedBy))
{}

// ---------------------------------------------------------------------------------------------
void SoundTemplate::insertRecords(const std::string& /*languageName*/)
{
    // The bound comes from the array itself, so adding a group takes one new row and no count to
    // update. No row is skipped or changed on the way.
    for (const SoundRow& row : kSoundRows) {
        // The arguments must follow the constructor's order. Duration and delay are both floats
        // and loop converts to a number, so a swap would compile without an error. "Spa:spa_002"
        // gives duration 1, delay 0, loop false, volume 1. The constructor takes std::string, so
        // the record owns copies of the texts and does not point into the table. The unique_ptr
        // hands ownership of the record to insert.
        insert(std::make_unique<SoundTemplate>(row.key, kDefaultPlayMode, row.fileNames,
                                               row.durationSec, kNoDelaySec, row.loop, row.volume,
                                               kNotBlocked));
    }
}
