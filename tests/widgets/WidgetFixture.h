#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Geometry.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTTouchEvent.h"
#include "tests/framework/touch/PictureFixture.h"
#include "widgets/QNToolbar.h"

namespace widgettest {

// A picture stage (108 x 192 screen, the 768 x 1363 design) with the widgets' pictures,
// the desktop Java side installed and the class-wide state of bridge, sound, buttons and
// keys forgotten, so every test starts as a fresh run.
class WidgetFixture : public touchtest::PictureFixture {
protected:
    void SetUp() override
    {
        touchtest::PictureFixture::SetUp();
        KTUtils::resetBridge();
        KTUtils::resetSoundState();
        engine::AudioEngine::reset();
        QNToolbar::resetKeyTimes();
        QNToolbar::setBackKeyEnabled(true);
        KTButton::setDefaultClickAniType(KTButton::ClickAniNone);
        KTButton::setDefaultNormalAniType(KTButton::NormalAniNone);
        KTButton::setDefaultClickSoundName("");
        m_java = std::make_unique<JavaSideStandIn>();
        m_java->install();
        // Clocks start above 0, as in play.
        stage().stepSeconds(1.0f);
    }

    void TearDown() override
    {
        if (m_scene) m_scene->removeAllChildren();
        stage().stepFrame();
        KTUtils::releaseLastScreenShot();
        KTUtils::resetSoundState();
        KTUtils::resetBridge();
        QNToolbar::resetKeyTimes();
        QNToolbar::setBackKeyEnabled(true);
        m_java.reset();
        engine::AudioEngine::reset();
        touchtest::PictureFixture::TearDown();
    }

    // A handler that writes down the tag of every clicked node and whether it came with
    // an event.
    KTTouchCallback recorder()
    {
        return [this](engine::Node* node, KTTouchEvent* event) {
            m_clicks.push_back(node ? node->getTag() : -1);
            m_clickHadEvent.push_back(event != nullptr);
        };
    }

    // The relative name of the picture a button shows ("" without one).
    [[nodiscard]] std::string buttonPicture(const KTButton* button) const
    {
        if (!button || !button->getScale9Sprite() || !button->getScale9Sprite()->getTexture())
            return "";
        const std::string key = engine::TextureCache::getInstance()->getTextureFilePath(
            button->getScale9Sprite()->getTexture());
        const std::string root = m_root.string() + "/";
        return key.compare(0, root.size(), root) == 0 ? key.substr(root.size()) : key;
    }

    // The world centre of a node's box, where a tap hits it.
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 local(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(local) : local;
    }

    std::unique_ptr<JavaSideStandIn> m_java;
    std::vector<int> m_clicks;
    std::vector<bool> m_clickHadEvent;
};

} // namespace widgettest
