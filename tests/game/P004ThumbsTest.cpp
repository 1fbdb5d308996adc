#include "tests/game/P004MakeupFixture.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "framework/touch/KTButton.h"
#include "tests/support/TemporaryFolder.h"

namespace makeuptest {
namespace {

namespace fs = std::filesystem;

// The build's content seen through a folder of links to it, less some of its folders: the
// content root while it lives, then the old one again.
class ContentWithout {
public:
    explicit ContentWithout(const std::vector<std::string>& hidden) : m_hidden(hidden)
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldRoot = files->getContentRoot();
        if (!m_folder.make("thumbless")) return;
        std::error_code error;
        m_made = mirror(fs::path(m_oldRoot), m_folder.path(), "", error) && !error;
        if (!m_made) return;
        files->setContentRoot(m_folder.path().string());
        files->purgeCachedEntries();
    }

    ~ContentWithout()
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setContentRoot(m_oldRoot);
        files->purgeCachedEntries();
    }

    ContentWithout(const ContentWithout&) = delete;
    ContentWithout& operator=(const ContentWithout&) = delete;

    [[nodiscard]] bool isMade() const { return m_made; }

private:
    // Links every entry of `from` into `to`, but recreates the folders on the way to a
    // hidden one and leaves the hidden ones out.
    bool mirror(const fs::path& from, const fs::path& to, const std::string& relative,
                std::error_code& error) const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
            const std::string name = relative + entry.path().filename().string();
            bool hidden = false;
            bool onTheWay = false;
            for (const std::string& folder : m_hidden) {
                hidden = hidden || folder == name;
                onTheWay = onTheWay || folder.rfind(name + "/", 0) == 0;
            }
            if (hidden) continue;
            const fs::path target = to / entry.path().filename();
            if (onTheWay) {
                fs::create_directory(target, error);
                if (error || !mirror(entry.path(), target, name + "/", error)) return false;
            } else {
                fs::create_symlink(entry.path(), target, error);
                if (error) return false;
            }
        }
        return !error;
    }

    std::vector<std::string> m_hidden;
    std::string m_oldRoot;
    test::TemporaryFolder m_folder;
    bool m_made = false;
};

const std::vector<std::string> kThumbFolders = {
    "04_makeUp/04_eye/03_thumb",        "04_makeUp/05_eyeBrow/06_thumb",
    "04_makeUp/06_eyeLiner/05_thumb",   "04_makeUp/07_eyeShadow/05_thumb",
    "04_makeUp/08_mascara/06_thumbBox", "04_makeUp/14_paste/thumb",
    "04_makeUp/15_hair/thumb",
};

} // namespace

// Without a single thumbnail picture every list builds empty; the boxes and choosers still
// open and close their (empty) lists, a touch on the side bar chooses nothing, the tools
// still paint, and the next button still leads on.
TEST_F(MakeupPageFixture, WithoutThumbnailPicturesTheListsAreEmptyAndThePageStillWorks)
{
    ContentWithout content(kThumbFolders);
    ASSERT_TRUE(content.isMade());
    ASSERT_FALSE(engine::FileUtils::getInstance()->isFileExist("04_makeUp/15_hair/thumb/01.png"));
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    m_stage->stepSeconds(1.2f);
    for (int type = 0; type < P004::ThumbCount; ++type) {
        KTVScrollLayer* list = m_page->getThumbList(static_cast<P004::ScrollThumbType>(type));
        ASSERT_NE(list, nullptr) << type;
        EXPECT_EQ(list->getItemCount(), 0) << type;
        EXPECT_FALSE(list->isVisible()) << type;
    }

    // The eye chooser: its list shows, runs its first run-down with nothing in it, and a
    // touch where a thumbnail would be leaves the eyes as they are.
    showMenuPage(1);
    m_stage->tap(centreOf(tool(1, "eyeBox_close")));
    EXPECT_TRUE(tool(1, "eyeBox_open")->isVisible());
    EXPECT_EQ(m_page->getShownThumbList(), m_page->getThumbList(P004::ThumbEye));
    m_stage->stepSeconds(1.2f);
    m_stage->tap(centreOf(m_page->getThumbLayer()));
    m_stage->stepSeconds(0.2f);
    EXPECT_TRUE(g_flagEye.empty());
    m_stage->stepSeconds(1.0f);
    m_stage->tap(centreOf(tool(1, "eyeBox_open")));
    EXPECT_TRUE(tool(1, "eyeBox_close")->isVisible());
    EXPECT_FALSE(m_page->isScrollThumbVisible());

    // The brows keep their first colour and paint with it.
    paintWith(tool(1, "eyeBrowBrush"), {{260.0f, 850.0f}, {520.0f, 850.0f}});
    EXPECT_GT(paintedPixels(layer(RenderEyebrow)), 1000);
    EXPECT_EQ(m_page->getEyebrowKey(), "01");

    // The comb (found by its layout name) opens and closes the hair list; the hair stays the
    // model's own.
    showMenuPage(8);
    m_stage->tap(centreOf(tool(8, "eyeBox_close")));
    EXPECT_EQ(m_page->getShownThumbList(), m_page->getThumbList(P004::ThumbHair));
    m_stage->stepSeconds(1.2f);
    m_stage->tap(centreOf(m_page->getThumbLayer()));
    m_stage->stepSeconds(1.0f);
    EXPECT_TRUE(g_flagHair.empty());
    m_stage->tap(centreOf(tool(8, "eyeBox_close")));
    EXPECT_FALSE(m_page->isScrollThumbVisible());

    m_stage->tap(centreOf(m_page->getNextButton()));
    m_stage->stepSeconds(6.0f);
    m_page = nullptr; // gone with its scene
    EXPECT_EQ(Loading::s_lastGameNumber, toInt(GameNumber::DressMermaid));
}

} // namespace makeuptest
