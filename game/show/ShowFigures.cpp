// The show pages' two figures: the princess and the friend, their touch layers, dragging
// inside the screen, mirroring and the conversation.
#include <string>

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/dressup/FaceOverlay.h"
#include "game/dressup/Outfit.h"
#include "game/show/ShowBase.h"

namespace {

constexpr int kTagAnswer = 8401; // the delayed answer on a figure layer
// These words serve twice: as the prefix a touch layer's name is matched by, and as the value of
// m_lastSpeaker.
constexpr const char* kGirl = "girl";
constexpr const char* kFriend = "friend";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Makes an empty box of the figure's size whose position is the middle of its bottom edge. With
// the anchor at half the width, a negative X scale mirrors it in place. Returns nullptr when no
// layer can be created.
KTLayer* ShowBase::addFigureLayer(int z)
{
    KTLayer* layer = KTLayer::create();
    if (!layer) return nullptr;
    layer->setContentSize(engine::Size(kFigureWidth, kFigureHeight));
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    addChild(layer, z);
    return layer;
}

KTLayer* ShowBase::addTouchLayer(const char* name, const engine::Vec2& savedPosition, int z)
{
    KTLayer* layer = addFigureLayer(z);
    if (!layer) return nullptr;
    layer->setName(name);
    layer->setPosition(savedPosition);
    // This saved position is the one refreshModelPos later returns the layer to.
    layer->saveCurrentPosition();
    layer->setPosition(savedPosition);
    layer->setClickAble(true);
    layer->setOnTouchAble([this](engine::Node* node, KTTouchEvent* event) {
        return doPeopleLayerClick(node, event);
    });
    layer->setOnMoving(
        [this](engine::Node* node, KTTouchEvent* event) { doPeopleLayerMoving(node, event); });
    return layer;
}

// Builds the model first, then for each figure a layer that shows it and a touch layer which that
// layer follows. Placing, dragging and turning are done on the touch layers.
void ShowBase::initGirlAndFriendLayer()
{
    m_modelLayout = KTLayerJson::create(getModelFile());
    if (m_modelLayout) {
        // Every part starts hidden and stays so until something shows it. Hiding after the two
        // calls below would undo the dressing.
        for (int i = 0; i < m_modelLayout->getSubNodeCount(); ++i) {
            if (engine::Node* node = m_modelLayout->getSubNodeByIndex(i)) node->setVisible(false);
        }
        initMakeupToGirl();
        initDressUpToGirl();
    } else {
        engine::logDebug("ShowBase::initGirlAndFriendLayer",
                         std::string("no character from ") + getModelFile());
    }

    m_girlLayer = addFigureLayer(kZGirl);
    if (m_girlLayer && m_modelLayout) {
        m_modelLayout->setIgnoreAnchorPointForPosition(false);
        m_modelLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_modelLayout->setPosition(engine::Vec2(kFigureWidth / 2.0f, kFigureHeight / 2.0f) +
                                   getModelOffset());
        m_girlLayer->addChild(m_modelLayout);
    }
    // The anchor is on the bottom edge, so this centres the box and then lowers it by 20: a
    // visible height of 800 and a figure of 600 would give 80.
    const float y = (m_visibleSize.height - kFigureHeight) / 2.0f - 20.0f;
    const engine::Vec2 girlSaved = m_visibleOrigin + engine::Vec2(m_visibleSize.width * 0.3f, y);
    m_girlClick = addTouchLayer(kGirlClickName, girlSaved, kZGirl);
    if (m_girlClick) {
        // Alone she stands in the middle, but her saved position stays at 30 percent of the width,
        // for when a friend is shown.
        if (g_flagFriend.empty())
            m_girlClick->setPosition(m_visibleOrigin + engine::Vec2(m_visibleSize.width * 0.5f, y));
        m_girlClick->setScale(getTouchLayerScale());
        if (m_girlLayer) m_girlLayer->followNode(m_girlClick, engine::Vec2::ZERO, true, true);
    }

    m_friendLayer = addFigureLayer(kZFriend);
    if (m_friendLayer) {
        m_friendSprite = KTSprite::create(kNoneFile);
        if (m_friendSprite) {
            m_friendSprite->setPosition(kFigureWidth / 2.0f, kFigureHeight / 2.0f);
            m_friendSprite->saveCurrentPosition();
            m_friendLayer->addChild(m_friendSprite);
        }
    }
    const engine::Vec2 friendSaved = m_visibleOrigin + engine::Vec2(m_visibleSize.width * 0.7f, y);
    m_friendClick = addTouchLayer(kFriendClickName, friendSaved, kZFriend);
    if (m_friendClick && m_friendLayer)
        m_friendLayer->followNode(m_friendClick, engine::Vec2::ZERO, true, true);

    // Visibility has to be settled before refreshModelPos, which reads it to choose between the
    // places for one figure and for two.
    if (m_friendLayer) m_friendLayer->setVisible(hasFriendOnPage());
    if (!g_flagFriend.empty()) changeFriend(g_flagFriend);
    refreshModelPos();
}

void ShowBase::initMakeupToGirl()
{
    FaceOverlay::addTo(getModelSprite(getFaceTarget()), getFaceOffset());
}

// The hair, then tiara, necklace, earrings, bracelet and prop, each "01" when none is chosen.
void ShowBase::initDressUpToGirl()
{
    Outfit::putDefault(g_flagHair);
    Outfit::dressHair(m_modelLayout, g_flagHair);
    const std::pair<const char*, std::string*> kAccessories[] = {{"tiara", &g_flagTiara},
                                                                 {"necklace", &g_flagNecklace},
                                                                 {"earring", &g_flagEarings},
                                                                 {"bracelet", &g_flagBracelet},
                                                                 {"prop", &g_flagProp}};
    for (const auto& [name, record] : kAccessories) {
        Outfit::putDefault(*record);
        Outfit::showItem(getModelSprite(name), *record);
    }
}

// An unknown number leaves the picture as it is. The shift is added to the saved X, not the
// current one, so it does not build up: with the centre at 200, shifts of 10 and then -5 give 210
// and then 195.
void ShowBase::changeFriend(const std::string& number)
{
    const Friend* entry = findFriend(number);
    if (!m_friendSprite || !entry) return;
    m_friendSprite->loadSpriteTexture(entry->picture, false, true);
    m_friendSprite->setPositionX(m_friendSprite->getSavedPosition().x + entry->shiftX);
}

// Undoes dragging and turning. Mirrored layers get a positive X scale of the same size, then the
// friend layer's visibility decides whether the girl goes to the middle or both go to their saved
// places.
void ShowBase::refreshModelPos()
{
    for (KTLayer* layer : {m_girlClick, m_friendClick}) {
        if (layer && layer->getScaleX() < 0.0f) layer->setScaleX(-layer->getScaleX());
    }
    if (!m_friendLayer || !m_friendLayer->isVisible()) {
        if (m_girlClick) {
            m_girlClick->setPosition(m_visibleOrigin.x + m_visibleSize.width / 2.0f,
                                     m_girlClick->getSavedPosition().y);
        }
        return;
    }
    if (m_girlClick) m_girlClick->setPosition(m_girlClick->getSavedPosition());
    if (m_friendClick) m_friendClick->setPosition(m_friendClick->getSavedPosition());
}

// ---------------------------------------------------------------------------------------------
// A side of the touch layer that left the visible rectangle is put back on its edge.
void ShowBase::doPeopleLayerMoving(engine::Node* node, KTTouchEvent*)
{
    auto* layer = dynamic_cast<KTLayer*>(node);
    if (!layer || !layer->getParent()) return;
    const engine::Rect box = layer->getContentRectInWorld();
    const engine::Size size(box.size.width, box.size.height);
    const engine::Vec2 anchor = layer->getAnchorPoint();
    engine::Vec2 world = layer->getPositionWorld();
    const float left = m_visibleOrigin.x;
    const float bottom = m_visibleOrigin.y;
    const float right = m_visibleOrigin.x + m_visibleSize.width;
    const float top = m_visibleOrigin.y + m_visibleSize.height;
    bool moved = false;
    // The anchor's share of the width turns a screen edge into a position: with anchor 0.5, width
    // 400 and a screen from 0 to 1000, the limits are 200 and 800. The left edge is tested first,
    // so it wins for a box wider than the screen.
    if (box.getMinX() < left) {
        world.x = left + anchor.x * size.width;
        moved = true;
    } else if (box.getMaxX() > right) {
        world.x = right - (1.0f - anchor.x) * size.width;
        moved = true;
    }
    if (box.getMinY() < bottom) {
        world.y = bottom + anchor.y * size.height;
        moved = true;
    } else if (box.getMaxY() > top) {
        world.y = top - (1.0f - anchor.y) * size.height;
        moved = true;
    }
    if (moved) layer->setPositionWorld(world);
}

// A touch on a figure: it talks (or answers the other once), and turns round.
bool ShowBase::doPeopleLayerClick(engine::Node* node, KTTouchEvent*)
{
    if (!node) return false;
    const std::string& name = node->getName();
    if (startsWith(name, kGirl)) {
        if (!m_girlLayer || !m_girlLayer->isVisible()) return false;
        talk(true);
    } else if (startsWith(name, kFriend)) {
        if (!m_friendLayer || !m_friendLayer->isVisible()) return false;
        talk(false);
    }
    node->setScaleX(-node->getScaleX());
    return true;
}

// Starts a line at once when the last one has run out. While one is still running, the other
// figure may queue a single answer to follow it; other touches say nothing.
void ShowBase::talk(bool girl)
{
    const int i = KTUtils::randomInt(3);
    std::string line;
    float length = 0.0f;
    if (girl) {
        line = kGirlLines[i];
        length = kGirlLineSec[i];
    } else if (const Friend* entry = findFriend(g_flagFriend)) {
        line = entry->lines[i];
        length = entry->lineSec[i];
    }
    const char* speaker = girl ? kGirl : kFriend;
    const char* other = girl ? kFriend : kGirl;
    // With no speaker on record the touched figure is put in, so it cannot count as answering the
    // other.
    if (m_lastSpeaker.empty()) m_lastSpeaker = speaker;
    const float elapsed = static_cast<float>(KTUtils::millisecond() - m_lastVoiceTime) / 1000.0f;
    if (elapsed > m_voiceLength) {
        playLine(girl, line);
        m_lastVoiceTime = KTUtils::millisecond();
        m_voiceLength = length;
        m_replyPending = true;
        return;
    }
    if (m_lastSpeaker != other || !m_replyPending) return;
    m_replyPending = false;
    // The answer waits as an action on the answering figure's own layer, which is how
    // stopFriendTalk can cancel the friend's.
    KTLayer* layer = girl ? m_girlLayer : m_friendLayer;
    // If a 3 second line started at 0 and a 2 second answer is asked for at 1, wait is 2 and
    // m_voiceLength becomes 5. m_lastVoiceTime still marks the first line, so elapsed goes on
    // counting from there.
    const float wait = m_voiceLength - elapsed;
    m_voiceLength += length;
    if (!layer) return;
    // The line is captured by copy, since the local is gone when the delay ends. Setting
    // m_replyPending only then lets the first figure answer back once this answer has begun.
    auto* answer = engine::Sequence::create(
        {engine::DelayTime::create(wait), engine::CallFunc::create([this, girl, line] {
             playLine(girl, line);
             m_replyPending = true;
         })});
    if (!answer) return;
    answer->setTag(kTagAnswer);
    layer->runAction(answer);
}

// The speaker is recorded even when no sound is played, so the turns in talk go on the same way.
// The friend's line is kept for stopFriendTalk.
void ShowBase::playLine(bool girl, const std::string& line)
{
    if (!girl) m_friendVoice = line;
    m_lastSpeaker = girl ? kGirl : kFriend;
    if (!isAudit() && !line.empty()) Common::sound().play(line);
}

// The friend stops talking: her line, a waiting answer and who spoke last are forgotten.
void ShowBase::stopFriendTalk()
{
    if (!m_friendVoice.empty()) {
        Common::sound().stop(m_friendVoice);
        m_friendVoice.clear();
    }
    if (m_friendLayer) m_friendLayer->stopAllActions();
    m_lastSpeaker.clear();
}
