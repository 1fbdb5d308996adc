// The committed round played in the game itself at the common phone and tablet shapes: at
// every shape its touches reach the nodes they are meant for (the page after the play
// button, the speech box's next lines, the popup menu, the choice's answer) and no speech
// text leaves the screen. At the tallest phone and the tablet the whole round up to the
// dress-up page's photo is played too: the spa's next button, the makeup page's side list
// and the dress-up menu's buttons, swipes and strips are reached there as at 16:9, and the
// makeup strokes paint the same places of the face; the whole round is played at 16:9, at the
// tallest phone and at the tablet.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/Loading.h"
#include "desktop/FirstScene.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/RoundPlayer.h"
#include "desktop/RoundScript.h"
#include "desktop/RunOptions.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTHScrollLayer.h"
#include "game/P001.h"
#include "game/P002.h"
#include "game/P003.h"
#include "game/P004.h"
#include "game/P005.h"
#include "game/P006.h"
#include "game/P009.h"
#include "game/P011.h"
#include "game/PBase.h"
#include "game/face/FaceModel.h"
#include "game/PromptDialog.h"
#include "game/TextBoxDialog.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"
#include "widgets/QNModalDialog.h"
#include "widgets/QNPopupMenu.h"

namespace {

struct Shape {
    const char* name;
    int width;
    int height;
};

// Printed by its name in test listings, not as raw bytes.
[[maybe_unused]] void PrintTo(const Shape& c, std::ostream* out)
{
    *out << c.name << " (" << c.width << "x" << c.height << ")";
}

constexpr Shape kShapes[] = {
    {"16:9", 1080, 1920}, {"18:9", 1080, 2160},       {"19.5:9", 1080, 2340},
    {"20:9", 1080, 2400}, {"4:3 tablet", 1536, 2048}, {"the headless default", 540, 960},
};

template <class T> T* findInTree(engine::Node* node)
{
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren()) {
        if (T* found = findInTree<T>(child)) return found;
    }
    return nullptr;
}

engine::Node* runningPage()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? scene : nullptr;
}

// The sections of the committed round that play the opening pages (welcome, story, select,
// choice), played at every shape. In the round the select and choice pages are reached from the
// show pages; here they follow the story through page jumps (the debug page menu's way), and
// the touch that led to the select page from a show page is left out.
std::string openingRound()
{
    std::ifstream file(std::string(KT_SOURCE_DIR) + "/" + RunOptions::kDefaultRound);
    std::map<std::string, std::string> sections; // heading (without "# ---- ") -> its lines
    std::string start;                           // the lines before the first heading
    std::string* into = &start;
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("# ---- ", 0) == 0) into = &sections[line.substr(7)];
        *into += line + "\n";
    }
    const auto section = [&sections](const std::string& heading) {
        for (const auto& [name, lines] : sections) {
            if (name.rfind(heading, 0) == 0) return lines;
        }
        ADD_FAILURE() << "the round has no section \"" << heading << "\"";
        return std::string();
    };
    const auto withoutFirstTouch = [](std::string lines) {
        const size_t at = lines.find("\ntap ");
        if (at != std::string::npos) lines.erase(at + 1, lines.find('\n', at + 1) - at);
        return lines;
    };
    return start + section("the splash") + section("the welcome page") + section("the play button") +
           section("the story") + "wait 8\npage 11\n" + withoutFirstTouch(section("the select page:")) +
           "page 5\n" + section("the choice page, first visit") + "wait 8\npage 11\nwait 8\n" +
           section("the select page's dress-up entry");
}

// The committed round from its start up to `lastLine` (to its end when that is empty).
std::string roundUpTo(const std::string& lastLine)
{
    std::ifstream file(std::string(KT_SOURCE_DIR) + "/" + RunOptions::kDefaultRound);
    std::string text;
    std::string line;
    while (std::getline(file, line)) {
        text += line + "\n";
        if (!lastLine.empty() && line == lastLine) break;
    }
    return text;
}

// The round to the dress-up page's photo (the round touches the frame's close button where
// each frame has it, one of them off the screen at 4:3).
std::string roundToThePhoto() { return roundUpTo("shot 33-dressup-mermaid-photo"); }

class OpeningRoundShapes : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override
    {
        const Shape shape = GetParam();
        m_stage = m_game.start(shape.width, shape.height);
        PBase::resetRunState();
        P005::s_isFirstRunInGame = true;
        test::GameTestEnvironment::resetLoading(Loading::kTypeScene);
        m_dialogs.install(*m_game.java());
        GameApplication::setFirstSceneFactory(firstSceneFactory());
        ASSERT_TRUE(m_app.applicationDidFinishLaunching());
    }

    void TearDown() override
    {
        m_game.java()->setDialogAnswerer(nullptr);
        GameApplication::setFirstSceneFactory(nullptr);
        m_game.stop([] {
            // The makeup page's painted layers and the chosen items live for the run.
            P001::clearData();
            PBase::resetRunState();
            P005::s_isFirstRunInGame = true;
        });
    }

    // What the round has reached when it takes the shot of this name.
    void lookAt(const std::string& shot)
    {
        SCOPED_TRACE(shot);
        m_shots.push_back(shot);
        engine::Node* scene = runningPage();
        ASSERT_NE(scene, nullptr);
        expectSpeechInsideTheScreen(scene);
        if (shot == "02-welcome") {
            EXPECT_NE(findInTree<P001>(scene), nullptr);
        } else if (shot == "03-loading") {
            EXPECT_NE(findInTree<Loading>(scene), nullptr) << "the play button was not reached";
        } else if (shot == "06-story-dialogue") {
            expectLine<P002>(scene, "story_002");
        } else if (shot == "07-select") {
            EXPECT_NE(findInTree<P011>(scene), nullptr);
        } else if (shot == "08-select-menu") {
            auto* page = findInTree<P011>(scene);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->getPopupMenu(), nullptr);
            EXPECT_TRUE(page->getPopupMenu()->isOpened()) << "the menu button was not reached";
        } else if (shot == "10-choice-dialogue") {
            expectLine<P005>(scene, "story_010");
        } else if (shot == "11-choice-prompt") {
            auto* page = findInTree<P005>(scene);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->getPrompt(), nullptr) << "the dress-up entry was not reached";
            EXPECT_TRUE(page->getPrompt()->getDialog()->isShown());
        } else {
            lookAtLaterPages(scene, shot);
        }
    }

    // The spa, makeup and dress-up shots: the tool menu's page turns, the spa's next button,
    // the makeup page's side list and the dress-up menu and strips were reached.
    static void lookAtLaterPages(engine::Node* scene, const std::string& shot)
    {
        if (shot == "spa-12-cream-sparkles") {
            auto* page = findInTree<P003>(scene);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->getScrollLayer(), nullptr);
            EXPECT_EQ(page->getScrollLayer()->getCurrentPage(), 8)
                << "the tool menu's swipes were not reached";
        } else if (shot == "24-makeup") {
            EXPECT_NE(findInTree<P004>(scene), nullptr) << "the spa's next button was not reached";
        } else if (shot == "25-makeup-face") {
            auto* page = findInTree<P004>(scene);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->getCurrentPage(), 8) << "the tool menu's swipes were not reached";
            // The brow, liner and sticker strokes paint the same places of the face at every
            // shape (the middles of their paint as the 16:9 round leaves them; a stroke 43.5
            // units off misses the brow and liner layers and moves the sticker by 0.04).
            struct Stroke {
                RenderType layer;
                engine::Vec2 centre;
            };
            const Stroke strokes[] = {{RenderEyebrow, {0.453f, 0.242f}},
                                      {RenderEyeLiner, {0.461f, 0.359f}},
                                      {RenderPaste, {0.719f, 0.619f}}};
            for (const Stroke& stroke : strokes) {
                SCOPED_TRACE(stroke.layer);
                const engine::Vec2 centre =
                    paintCentre(page->getFaceModel()->getRenderTexture(stroke.layer));
                EXPECT_NEAR(centre.x, stroke.centre.x, 0.015f);
                EXPECT_NEAR(centre.y, stroke.centre.y, 0.015f);
            }
        } else if (shot == "31-dressup-hair-strip") {
            auto* page = findInTree<P006>(scene);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->getOpenCategory(), "hair") << "the menu's hair button was not reached";
        } else if (shot == "32-dressup-mermaid-dressed") {
            auto* page = findInTree<P006>(scene);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->getMenuScroll(), nullptr);
            EXPECT_EQ(page->getMenuScroll()->getCurrentPage(), 2) << "a menu swipe was not reached";
            // The strips' thumbnails chosen: the dress, the necklace and the hand-held item.
            expectWorn(page, "fishDress", "02");
            expectWorn(page, "necklace", "05");
            expectWorn(page, "prop", "02");
        } else if (shot == "33-dressup-mermaid-photo") {
            auto* page = findInTree<P006>(scene);
            ASSERT_NE(page, nullptr);
            EXPECT_NE(page->getPhotoFrame(), nullptr) << "the photo button was not reached";
        } else if (shot == "34-dressup-mermaid-after-photo") {
            auto* page = findInTree<P006>(scene);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->getPhotoFrame(), nullptr) << "the frame's close button was not reached";
        } else if (shot == "69-show-underwater-box") {
            auto* page = findInTree<P009>(scene);
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->getSceneLayout(), nullptr);
            KTSprite* closed = page->getSceneLayout()->getSubSprite("box_close");
            ASSERT_NE(closed, nullptr);
            EXPECT_TRUE(closed->isVisible()) << "the treasure box was not reached";
            ASSERT_NE(page->getFriendMenu(), nullptr);
            EXPECT_FALSE(page->getFriendMenu()->isOpened()) << "the box's touch opened the menu";
        }
    }

    // The middle of the layer's painted pixels, as a share of its width and height from its
    // top left corner; (-1, -1) without paint or picture.
    static engine::Vec2 paintCentre(engine::RenderTexture* layer)
    {
        engine::Image* image = layer ? layer->newImage(true) : nullptr;
        if (!image) return {-1.0f, -1.0f};
        const int width = image->getWidth();
        const int height = image->getHeight();
        const unsigned char* data = image->getData();
        double sumX = 0.0, sumY = 0.0;
        size_t painted = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (data[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0) continue;
                sumX += x;
                sumY += y;
                ++painted;
            }
        }
        image->release();
        if (painted == 0) return {-1.0f, -1.0f};
        return {static_cast<float>(sumX / painted / width), static_cast<float>(sumY / painted / height)};
    }

    // The model's sprite `name` shows the item whose picture ends in `number`.
    static void expectWorn(P006* page, const char* name, const char* number)
    {
        KTSprite* sprite = page->getModelSprite(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_TRUE(sprite->isVisible()) << name;
        const std::string& file = sprite->getSpriteFileName();
        ASSERT_GE(file.size(), 6u) << name;
        EXPECT_EQ(file.substr(file.size() - 6, 2), number) << name;
    }

    // The page's speech box shows the line of `key`: the touches of the box were taken.
    template <class Page> void expectLine(engine::Node* scene, const char* key)
    {
        auto* page = findInTree<Page>(scene);
        ASSERT_NE(page, nullptr);
        TextBoxDialog* box = page->getTextBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->getCurrentKey(), key);
    }

    // A visible speech box's text stands inside the visible area (a unit of slack for the
    // box's placement one unit below the visible origin).
    static void expectSpeechInsideTheScreen(engine::Node* scene)
    {
        auto* box = findInTree<TextBoxDialog>(scene);
        if (!box || !box->isVisible()) return;
        KTSprite* text = box->getTextSprite();
        const engine::Size size = text->getContentSize();
        const engine::Vec2 low = text->convertToWorldSpace(engine::Vec2::ZERO);
        const engine::Vec2 high = text->convertToWorldSpace(engine::Vec2(size.width, size.height));
        const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
        EXPECT_GE(low.x, visible.getMinX() - 1.0f);
        EXPECT_LE(high.x, visible.getMaxX() + 1.0f);
        EXPECT_GE(low.y, visible.getMinY() - 1.0f);
        EXPECT_LE(high.y, visible.getMaxY() + 1.0f);
    }

    // Plays `text` in the game; every touch lands on the screen and every page change comes.
    void playAndExpectEveryTouchOnScreen(const std::string& text)
    {
        const RoundScript script = RoundScript::parse(text);
        ASSERT_FALSE(script.getCommands().empty());
        ASSERT_TRUE(script.getProblems().empty());

        RoundPlayer::Hooks hooks;
        hooks.stepFrame = [this] {
            // The preloader's and the texture loader's threads finish their work between
            // frames, as they do on the real clock: the round keeps the same pace at every run.
            (void)KTLayerJsonPreload::getInstance()->waitForWorkers(2000);
            (void)engine::TextureCache::getInstance()->waitForLoader(2000);
            m_stage->stepFrame();
            return RoundPlayer::kFrameSec;
        };
        hooks.saveFrame = [this](const std::string& path) {
            const std::string file = path.substr(path.find_last_of('/') + 1);
            lookAt(file.substr(0, file.size() - 4));
            return true;
        };
        hooks.queueAnswer = [this](bool yes) { m_dialogs.queueAnswer(yes); };
        hooks.report = [this](const std::string& line) { m_reports.push_back(line); };
        hooks.topInset = RoundPlayer::bannerInset(*m_game.java());
        RoundPlayer player(hooks, m_stage->getDataFolder() + "out");
        ASSERT_TRUE(player.play(script));

        for (const std::string& line : m_reports) {
            EXPECT_EQ(line.find("off the screen"), std::string::npos) << line;
            EXPECT_EQ(line.find("did not change"), std::string::npos) << line;
        }
    }

    GameApplication m_app;
    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr; // owned by m_game
    MessageBoxDialogs m_dialogs;
    std::vector<std::string> m_shots;
    std::vector<std::string> m_reports;
};

TEST_P(OpeningRoundShapes, TouchesReachTheirNodesAndSpeechStaysOnScreen)
{
    playAndExpectEveryTouchOnScreen(openingRound());
    for (const char* shot : {"02-welcome", "03-loading", "06-story-dialogue", "07-select",
                             "08-select-menu", "10-choice-dialogue", "11-choice-prompt"}) {
        EXPECT_NE(std::find(m_shots.begin(), m_shots.end(), shot), m_shots.end()) << shot;
    }
}

// The shapes whose visible area differs most from the design area's: the later pages'
// sections are played at these (the whole round takes a while under the sanitizers).
class LaterRoundShapes : public OpeningRoundShapes {};

TEST_P(LaterRoundShapes, SpaMakeupAndDressupTouchesReachTheirNodes)
{
    playAndExpectEveryTouchOnScreen(roundToThePhoto());
    for (const char* shot : {"spa-12-cream-sparkles", "24-makeup", "25-makeup-face",
                             "31-dressup-hair-strip", "32-dressup-mermaid-dressed",
                             "33-dressup-mermaid-photo"}) {
        EXPECT_NE(std::find(m_shots.begin(), m_shots.end(), shot), m_shots.end()) << shot;
    }
}

// The whole round at 16:9, 20:9 and 4:3: the show, the change of form, the magic room, the
// human dress-up page and show and the select page are touched at their controls' distances
// from the edges, the photo frames' close buttons and the face in those nodes' spaces.
class WholeRoundShapes : public OpeningRoundShapes {};

TEST_P(WholeRoundShapes, ShowMagicRoomAndHumanPagesAreReached)
{
    playAndExpectEveryTouchOnScreen(roundUpTo(""));
    for (const char* shot : {"34-dressup-mermaid-after-photo", "64-show-photo",
                             "68-show-underwater", "69-show-underwater-box", "6a-show-change-form",
                             "45-magic-bottled", "48-human-changed", "51-human-short-dress",
                             "72-show-human-with-friend", "35-dressup-mermaid-again"}) {
        EXPECT_NE(std::find(m_shots.begin(), m_shots.end(), shot), m_shots.end()) << shot;
    }
}

std::string shapeName(const ::testing::TestParamInfo<Shape>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OpeningRoundShapes, ::testing::ValuesIn(kShapes), shapeName);

constexpr Shape kFarShapes[] = {{"16:9", 1080, 1920}, {"20:9", 1080, 2400}, {"4:3 tablet", 1536, 2048}};
INSTANTIATE_TEST_SUITE_P(Shapes, LaterRoundShapes, ::testing::ValuesIn(kFarShapes), shapeName);

constexpr Shape kWholeRoundShapes[] = {
    {"16:9", 1080, 1920}, {"20:9", 1080, 2400}, {"4:3 tablet", 1536, 2048}};
INSTANTIATE_TEST_SUITE_P(Shapes, WholeRoundShapes, ::testing::ValuesIn(kWholeRoundShapes), shapeName);

} // namespace
