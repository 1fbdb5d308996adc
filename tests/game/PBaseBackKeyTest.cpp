#include <string>

#include "app/CommonTemplate.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "tests/game/PBaseTestFixture.h"
#include "widgets/QNModalDialog.h"
#include "widgets/QNPopupMenu.h"
#include "widgets/QNSnapshotLayer.h"

namespace pbase_test {
namespace {

class PBaseBackKey : public PBaseFixture {
protected:
    // The open information dialog of the page, or null.
    static QNModalDialog* infoDialog(PBase* page)
    {
        for (engine::Node* child : page->getChildren()) {
            if (auto* dialog = dynamic_cast<QNModalDialog*>(child)) return dialog;
        }
        return nullptr;
    }

    // Back key, then past the 800 ms in which a second one would be dropped.
    void pressBack()
    {
        m_stage->pressBack();
        m_stage->stepSeconds(1.0f);
    }

    [[nodiscard]] size_t homeQuestions() const
    {
        size_t count = 0;
        for (const auto& request : m_java->getRequests(JavaAction::kMessageYesNo))
            count += request.tag == PBase::kTagHome ? 1 : 0;
        return count;
    }
};

// On a page the back key presses the home entry of the menu: the player is asked, and only
// "Y" leads to the welcome page.
TEST_F(PBaseBackKey, OnThePageItAsksToStartOver)
{
    struct Case {
        const char* name;
        JavaSideStandIn::DialogPolicy policy;
        bool home;
    };
    const Case cases[] = {
        {"yes", JavaSideStandIn::DialogPolicy::Yes, true},
        {"no", JavaSideStandIn::DialogPolicy::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_java->setDialogPolicy(c.policy);
        m_java->clearRequests();
        ASSERT_NE(showPage<3>(), nullptr);
        m_built.clear();
        pressBack();
        EXPECT_EQ(homeQuestions(), 1u);
        ASSERT_EQ(m_built.size(), c.home ? 1u : 0u);
        if (c.home) {
            EXPECT_EQ(m_built[0].number, 1);
        }
    }
}

// An open dialog takes the back key for its close button (3103): the menu beneath is not
// pressed.
TEST_F(PBaseBackKey, AnOpenInformationDialogClosesFirst)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    page->showInfoDialog();
    QNModalDialog* dialog = infoDialog(page);
    ASSERT_NE(dialog, nullptr);
    m_stage->stepSeconds(1.0f);
    ASSERT_TRUE(dialog->isShown());

    pressBack();
    EXPECT_EQ(homeQuestions(), 0u);
    EXPECT_EQ(infoDialog(page), nullptr);

    // With the dialog gone the menu answers again.
    pressBack();
    EXPECT_EQ(homeQuestions(), 1u);
}

// A shown snapshot takes the back key for its close button (3104): the snapshot closes and
// the page comes back with its advert.
TEST_F(PBaseBackKey, AShownSnapshotCloses)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    page->showSnapshot(nullptr);
    m_stage->stepSeconds(1.0f);
    ASSERT_TRUE(page->getSnapshotLayer()->isVisible());
    const size_t adverts = advertRequests();

    pressBack();
    EXPECT_FALSE(page->getSnapshotLayer()->isVisible());
    EXPECT_TRUE(page->getUiLayer()->isVisible());
    EXPECT_EQ(advertRequests() - adverts, 1u);
    EXPECT_EQ(homeQuestions(), 0u);
}

// The page's own question is withdrawn when the page leaves: an answer arriving later
// reaches nobody (the callback would run on a page that is gone).
TEST_F(PBaseBackKey, AnAnswerAfterThePageLeftIsDropped)
{
    m_java->setDialogPolicy(JavaSideStandIn::DialogPolicy::Silent);
    auto* page = showPage<4>();
    ASSERT_NE(page, nullptr);
    page->onPopupMenuClick(page->getPopupMenu()->getButtonByTag(PBase::kTagHome), nullptr);
    ASSERT_EQ(homeQuestions(), 1u);

    m_stage->runScene(); // the page leaves the stage
    m_stage->stepFrame();
    m_built.clear();
    m_java->injectAnswer(PBase::kTagHome, "Y", JavaSideStandIn::kDialogAnswerType);
    m_stage->stepFrames(3);
    EXPECT_TRUE(m_built.empty());
}

TEST_F(PBaseBackKey, ResetAsksAndResetsOnlyOnYes)
{
    struct Case {
        JavaSideStandIn::DialogPolicy policy;
        int resets;
    };
    for (const Case& c : {Case{JavaSideStandIn::DialogPolicy::No, 0},
                          Case{JavaSideStandIn::DialogPolicy::Yes, 1}}) {
        SCOPED_TRACE(c.resets ? "yes" : "no");
        m_java->setDialogPolicy(c.policy);
        auto* page = showPage<6>();
        ASSERT_NE(page, nullptr);
        KTButton* reset = page->getPopupMenu()->getButtonByTag(PBase::kTagReset);
        ASSERT_NE(reset, nullptr);
        page->getPopupMenu()->onMenuButtonClick(reset, nullptr);
        m_stage->stepFrames(3);
        EXPECT_EQ(page->getResetCount(), c.resets);
    }
    // Pages without a state to reset have no reset entry.
    auto* spa = showPage<3>();
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->getPopupMenu()->getButtonByTag(PBase::kTagReset), nullptr);
}

TEST_F(PBaseBackKey, InformationDialogButtonsMailAndRate)
{
    m_java->setAnswer(JavaAction::kVersion, "v2.5");
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    page->showInfoDialog();
    QNModalDialog* dialog = infoDialog(page);
    ASSERT_NE(dialog, nullptr);
    m_stage->stepSeconds(1.0f);
    auto* layout = dynamic_cast<KTLayerJson*>(dialog->getContent());
    ASSERT_NE(layout, nullptr);

    m_stage->tap(centreOf(layout->getSubNode("contactUs")));
    const JavaSideStandIn::Request* mail = m_java->findLastRequest(JavaAction::kSendEMail);
    ASSERT_NE(mail, nullptr);
    const CommonTemplate* feedback = CommonTemplate::Tem("Google:EMAIL_FEEDBACK");
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(mail->text, feedback->value + "v2.5");

    m_stage->tap(centreOf(layout->getSubNode("rateUs")));
    EXPECT_EQ(m_java->countRequests(JavaAction::kPromptForRating), 1u);
    // Both leave the dialog open.
    EXPECT_TRUE(dialog->isShowing());
}

} // namespace
} // namespace pbase_test
