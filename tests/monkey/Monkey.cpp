#include "tests/monkey/Monkey.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/Loading.h"
#include "app/PLoader.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/RoundScript.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/platform/Clock.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTBase.h"
#include "bridge/KTUtils.h"
#include "game/PBase.h"
#include "framework/touch/KTButton.h"
#include "widgets/QNPopupMenu.h"
#include "framework/layout/KTLayerJsonPreload.h"

using engine::Director;

namespace {

constexpr double kFrameMicros = 1e6 / 60.0;
constexpr size_t kRecentEvents = 12;
constexpr int kLoaderWaitMs = 20000;
// What Loading::gotoScene logs for a number without a page, before the number.
constexpr const char* kNoPageLine = "Loading::gotoScene: no page registered for ";
// Game time the next page gets after a page was left, before the next visit starts.
constexpr double kAfterLeaveSec = 1.0;

// The game page on stage: the running scene's page, or null during a change or before the
// launch has shown the first one.
PBase* pageOnStage()
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<PBase*>(scene->getChildren().front());
}

// A page change is under way: the loading flag, a fade, or a scene still holding a loading
// layer (the flag drops a frame before the fade to the next page begins).
bool isChanging()
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (Loading::s_isLoading || !scene || dynamic_cast<engine::TransitionFade*>(scene)) return true;
    for (engine::Node* child : scene->getChildren()) {
        if (dynamic_cast<Loading*>(child)) return true;
    }
    return false;
}

} // namespace

Monkey::Monkey(JavaSideStandIn& javaSide, Options options)
    : m_javaSide(javaSide),
      m_options(options),
      m_random(options.seed),
      m_trace(std::getenv("KT_MONKEY_TRACE") != nullptr),
      m_player(RoundPlayer::Hooks{[this] { return stepFrame(); },
                                  [](const std::string&) { return true; }, [](bool) {},
                                  [](const std::string&) {}, nullptr},
               "")
{
}

std::vector<int> Monkey::registeredPages()
{
    std::vector<int> numbers;
    if (!PLoader::s_loaderMap) return numbers;
    for (const auto& entry : *PLoader::s_loaderMap)
        numbers.push_back(toInt(entry.first));
    return numbers;
}

int Monkey::run()
{
    const std::vector<int> pages = registeredPages();
    if (pages.empty()) {
        std::printf("monkey: no page is registered\n");
        return 1;
    }
    std::printf("monkey: %ld events, seed %u, over %zu pages:", m_options.events, m_options.seed,
                pages.size());
    for (int number : pages) std::printf(" %d", number);
    std::printf("\n");
    m_javaSide.setDialogAnswerer([this](int code, const std::string& text) {
        const bool yes = std::uniform_int_distribution<int>(0, 1)(m_random) == 1 || m_answerYes;
        const std::string answer = yes ? "Y" : "N";
        if (m_trace) std::printf("monkey: answer %s to dialog %d \"%s\"\n", answer.c_str(), code, text.c_str());
        return answer;
    });

    // The launch hands over to the first page by itself; visits start from there.
    if (!settleOnPage()) {
        std::printf("monkey: the launch never reached a page\n");
        return 1;
    }
    // A page change to a number without a page only logs: the page has shown its way on,
    // and the build lacks the page it leads to.
    engine::setLogHook([this](const std::string& text) {
        const std::string prefix = std::string(kNoPageLine);
        if (text.compare(0, prefix.size(), prefix) == 0) m_missingPage = std::atoi(text.c_str() + prefix.size());
    });
    int visits = 0;
    int failures = 0;
    for (size_t i = 0; m_eventsPlayed < m_options.events; i = (i + 1) % pages.size()) {
        const Visit result = visit(pages[i]);
        if (result == Visit::Over) break;
        ++visits;
        if (result == Visit::Left) continue;
        if (result == Visit::LeadsToMissing) {
            if (m_missingLeads.insert({pages[i], m_missingPage}).second) {
                std::printf("monkey: page %d leads to page %d, which this build does not register\n",
                            pages[i], m_missingPage);
            }
            continue;
        }
        ++failures;
        std::printf("monkey: page %d %s (event %ld, %.1f s of game time); the last events:\n",
                    pages[i], result == Visit::Trapped ? "could not be left" : "never arrived",
                    m_eventsPlayed, gameSeconds());
        for (const std::string& line : m_recent) std::printf("monkey:   %s\n", line.c_str());
        if (Director::getInstance()->isEnded()) break;
    }
    m_javaSide.setDialogAnswerer(nullptr);
    engine::setLogHook({});
    std::printf("monkey: %ld events in %d visits, %.0f s of game time, %d left by their ways on "
                "after random play held them, %d failed\n",
                m_eventsPlayed, visits, gameSeconds(), m_leftByWaysOn, failures);
    return failures == 0 ? 0 : 1;
}

Monkey::Visit Monkey::visit(int number)
{
    if (!settle()) return Visit::NotArrived;
    engine::Scene* page = arrive(number);
    if (!page) return Director::getInstance()->isEnded() ? Visit::Over : Visit::NotArrived;
    page->retain(); // compared with the running scene, so kept from being reused
    m_recent.clear();
    m_missingPage = 0;
    const double start = gameSeconds();
    Visit result = Visit::Trapped;
    while (gameSeconds() - start < m_options.trapSec) {
        if (m_eventsPlayed >= m_options.events) {
            result = Visit::Over;
            break;
        }
        playEvent();
        if (Director::getInstance()->getRunningScene() != page) {
            result = Visit::Left;
            break;
        }
        if (m_missingPage != 0) {
            result = Visit::LeadsToMissing;
            break;
        }
        if (Director::getInstance()->isEnded()) return Visit::Over;
    }
    if (result == Visit::Trapped && tryWaysOn(page)) {
        result = m_missingPage != 0 ? Visit::LeadsToMissing : Visit::Left;
    }
    page->release();
    // The page change the monkey caused runs on a while, as a player would wait for it.
    const double left = gameSeconds();
    while (gameSeconds() - left < kAfterLeaveSec && stepFrame() >= 0.0f) {
    }
    return result;
}

engine::Scene* Monkey::arrive(int number)
{
    Director* director = Director::getInstance();
    engine::Scene* before = director->getRunningScene();
    Loading::gotoScene(static_cast<GameNumber>(number), nullptr);
    const double start = gameSeconds();
    while (gameSeconds() - start < m_options.arriveSec) {
        if (stepFrame() < 0.0f) return nullptr;
        // Not every registered page is a game page (debug pages are plain scenes).
        if (!isChanging() && director->getRunningScene() != before) return director->getRunningScene();
    }
    return nullptr;
}

bool Monkey::settleOnPage()
{
    const double start = gameSeconds();
    while (isChanging() || !pageOnStage()) {
        if (gameSeconds() - start > m_options.arriveSec || stepFrame() < 0.0f) return false;
    }
    return true;
}

bool Monkey::settle()
{
    const double start = gameSeconds();
    while (isChanging()) {
        if (gameSeconds() - start > m_options.arriveSec || stepFrame() < 0.0f) return false;
    }
    return true;
}

bool Monkey::tryWaysOn(engine::Scene* page)
{
    constexpr int kRounds = 3;
    // Longer than the toolbar's key repeat guard, and long enough for a dialog or a frame
    // to close and a page change to begin.
    const std::string wait = "wait 1.5";
    if (m_trace) std::printf("monkey: random play held the page; trying its ways on\n");
    m_answerYes = true;
    Director* director = Director::getInstance();
    const auto left = [&] { return director->isEnded() || director->getRunningScene() != page || m_missingPage != 0; };
    for (int round = 0; round < kRounds && !left(); ++round) {
        std::vector<std::string> lines = {"back", wait};
        PBase* base = pageOnStage();
        if (QNPopupMenu* menu = base ? base->getPopupMenu() : nullptr) {
            KTButton* home = menu->getButtonByTag(PBase::kTagHome);
            KTButton* main = menu->getButtonByTag(menu->getMainButtonTag());
            if (home && !KTUtils::isVisibleInParent(home) && main && KTUtils::isVisibleInParent(main)) {
                lines.push_back("tap " + centreOf(main));
                lines.push_back(wait);
            }
            if (home) lines.push_back("tap " + centreOf(home));
            lines.push_back(wait);
        }
        for (const std::string& line : lines) {
            if (left()) break;
            playLine(line);
        }
        // What shows now: a frame's or dialog's close, then the page's own buttons. Their
        // centres are taken first: a touch may remove the nodes.
        std::vector<engine::Node*> buttons;
        collectCloseButtons(director->getRunningScene(), buttons);
        if ((base = pageOnStage()) != nullptr) {
            for (engine::Node* button : {static_cast<engine::Node*>(base->getNextButton()),
                                         static_cast<engine::Node*>(base->getBackButton())}) {
                if (button && KTUtils::isVisibleInParent(button)) buttons.push_back(button);
            }
        }
        std::vector<std::string> taps;
        for (engine::Node* button : buttons) taps.push_back("tap " + centreOf(button));
        for (const std::string& tap : taps) {
            if (left()) break;
            playLine(tap);
            playLine(wait);
        }
    }
    m_answerYes = false;
    const bool wasLeft = left();
    if (wasLeft) ++m_leftByWaysOn;
    if (m_trace) std::printf("monkey: the ways on %s the page\n", wasLeft ? "left" : "did not leave");
    return wasLeft;
}

// The visible close buttons (the tag frames and dialogs give them) under `node`.
void Monkey::collectCloseButtons(engine::Node* node, std::vector<engine::Node*>& out)
{
    if (!node) return;
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const KTBase* base = convertToKTBase(child);
        if (child->getTag() == PBase::kTagClose && base && base->isClickAble()) out.push_back(child);
        collectCloseButtons(child, out);
    }
}

std::string Monkey::centreOf(engine::Node* node)
{
    const engine::Rect box = KTUtils::calculateAABBInWorld(node);
    return std::to_string(static_cast<int>(box.getMidX())) + " " + std::to_string(static_cast<int>(box.getMidY()));
}

void Monkey::playLine(const std::string& line)
{
    if (m_trace) std::printf("monkey: way on %s\n", line.c_str());
    m_recent.push_back(line);
    if (m_recent.size() > kRecentEvents) m_recent.erase(m_recent.begin());
    (void)m_player.play(RoundScript::parse(line));
    engine::AutoreleasePool::getInstance()->clear();
}

void Monkey::playEvent()
{
    const int kind = std::uniform_int_distribution<int>(0, 99)(m_random);
    std::string line;
    if (kind < 30) {
        line = "tap " + randomPoint();
    } else if (kind < 55) {
        line = "tap " + targetPoint();
    } else if (kind < 80) {
        const int tenths = std::uniform_int_distribution<int>(1, 6)(m_random);
        line = "drag " + randomPoint() + " " + randomPoint() + " 0." + std::to_string(tenths);
    } else if (kind < 95) {
        const int frames = std::uniform_int_distribution<int>(1, 40)(m_random);
        line = "wait " + std::to_string(frames / 60.0);
    } else if (kind < 98) {
        line = "back";
    } else {
        line = "menu";
    }
    ++m_eventsPlayed;
    if (m_trace) std::printf("monkey: event %s\n", line.c_str());
    m_recent.push_back(line);
    if (m_recent.size() > kRecentEvents) m_recent.erase(m_recent.begin());
    (void)m_player.play(RoundScript::parse(line));
    engine::AutoreleasePool::getInstance()->clear();
}

// The centre of a touch target on stage (a menu item, a clickable framework node), picked
// at random, so small buttons get found as a player's finger finds them; a random point
// when there is none.
std::string Monkey::targetPoint()
{
    std::vector<engine::Vec2> targets;
    if (engine::Scene* scene = Director::getInstance()->getRunningScene()) collectTargets(scene, targets);
    if (targets.empty()) return randomPoint();
    const engine::Vec2 at =
        targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(m_random)];
    return std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y));
}

void Monkey::collectTargets(engine::Node* node, std::vector<engine::Vec2>& out)
{
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const KTBase* base = convertToKTBase(child);
        if (dynamic_cast<engine::MenuItem*>(child) || (base && base->isClickAble())) {
            const engine::Rect box = KTUtils::calculateAABBInWorld(child);
            const engine::Vec2 centre(box.getMidX(), box.getMidY());
            if (Director::getInstance()->getVisibleRect().containsPoint(centre)) out.push_back(centre);
        }
        collectTargets(child, out);
    }
}

// A point of the visible part of the design area, in whole design units.
std::string Monkey::randomPoint()
{
    Director* director = Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    const auto x = std::uniform_real_distribution<float>(origin.x, origin.x + size.width)(m_random);
    const auto y = std::uniform_real_distribution<float>(origin.y, origin.y + size.height)(m_random);
    return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
}

float Monkey::stepFrame()
{
    Director* director = Director::getInstance();
    if (director->isEnded()) return -1.0f;
    m_javaSide.deliverPendingAnswers();
    // Pictures and layouts load on threads of their own, in wall time, while these frames
    // race ahead of it: each frame first lets the loaders finish what they hold, as a
    // device's frames would wait for them, so loading takes the same frames on every run.
    (void)engine::TextureCache::getInstance()->waitForLoader(kLoaderWaitMs);
    (void)KTLayerJsonPreload::getInstance()->waitForWorkers(kLoaderWaitMs);
    ++m_frames;
    const auto micros = static_cast<int64_t>(std::llround(static_cast<double>(m_frames) * kFrameMicros));
    engine::Clock::advanceSeconds(static_cast<double>(micros - m_clockMicros) / 1e6);
    m_clockMicros = micros;
    director->mainLoop(RoundPlayer::kFrameSec);
    return director->isEnded() ? -1.0f : RoundPlayer::kFrameSec;
}

double Monkey::gameSeconds() const
{
    return static_cast<double>(m_clockMicros) / 1e6;
}
