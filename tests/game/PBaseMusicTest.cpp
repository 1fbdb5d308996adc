#include <string>

#include "app/SoundTemplate.h"
#include "engine/audio/AudioEngine.h"
#include "tests/game/PBaseTestFixture.h"

namespace pbase_test {
namespace {

class PBaseMusic : public PBaseFixture {
protected:
    // The file of the music playing now; "" when none plays.
    static std::string musicPlaying()
    {
        const int id = KTUtils::getBackgroundMusicId();
        if (id < 0) return "";
        if (engine::AudioEngine::getState(id) != engine::AudioState::Playing) return "";
        return engine::AudioEngine::getPath(id);
    }

    // The file the sound table gives the music of `key`.
    static std::string musicFile(const std::string& key)
    {
        const SoundTemplate* record = SoundTemplate::Tem(key);
        return record ? record->fileNames : "(no record " + key + ")";
    }

    // Shows page `number` with `data`; false for a number the test does not cover.
    bool show(int number, int data)
    {
        switch (number) {
        case 1:
            return showPage<1>(data) != nullptr;
        case 3:
            return showPage<3>(data) != nullptr;
        case 5:
            return showPage<5>(data) != nullptr;
        case 7:
            return showPage<7>(data) != nullptr;
        case 8:
            return showPage<8>(data) != nullptr;
        case 9:
            return showPage<9>(data) != nullptr;
        case 10:
            return showPage<10>(data) != nullptr;
        case 11:
            return showPage<11>(data) != nullptr;
        default:
            return false;
        }
    }
};

TEST_F(PBaseMusic, EachPageAndShowBackgroundHasItsMusic)
{
    struct Case {
        const char* name;
        int page;
        int data;
        const char* key; // null: the page plays no music of its own
    };
    const Case cases[] = {
        {"welcome", 1, 0, "BGM:BGM_Homepage"},
        {"spa", 3, 0, "BGM:BGM_Spa"},
        {"magic room", 7, 0, "BGM:BGM_Mgroom"},
        {"human dress-up", 8, 0, "BGM:BGM_Dressup_People"},
        {"mermaid show, background 2", 9, 2, "BGM:BGM_Show2"},
        {"mermaid show, default background", 9, 0, "BGM:BGM_Show1"},
        {"human show, background 3", 10, 3, "BGM:BGM_Show3"},
        {"choice page", 5, 0, nullptr},
        {"select page", 11, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTUtils::stopBackgroundMusic();
        ASSERT_TRUE(show(c.page, c.data));
        EXPECT_EQ(musicPlaying(), c.key ? musicFile(c.key) : "");
    }
}

TEST_F(PBaseMusic, TheSameMusicGoesOnAcrossPagesWithoutRestarting)
{
    ASSERT_TRUE(show(1, 0));
    const int welcomeId = KTUtils::getBackgroundMusicId();
    ASSERT_GE(welcomeId, 0);
    // Well inside the first round of the (short, looping) music.
    const float duration = engine::AudioEngine::getDuration(welcomeId);
    ASSERT_GT(duration, 0.2f);
    m_stage->stepSeconds(duration / 4.0f);
    const float into = engine::AudioEngine::getCurrentTime(welcomeId);
    ASSERT_GT(into, 0.0f);

    // The story asks for the same music: it is neither restarted nor replaced.
    ASSERT_NE(showPage<2>(), nullptr);
    EXPECT_EQ(KTUtils::getBackgroundMusicId(), welcomeId);
    EXPECT_GE(engine::AudioEngine::getCurrentTime(welcomeId), into);

    ASSERT_TRUE(show(3, 0));
    EXPECT_NE(KTUtils::getBackgroundMusicId(), welcomeId);
    EXPECT_EQ(musicPlaying(), musicFile("BGM:BGM_Spa"));
}

} // namespace
} // namespace pbase_test
