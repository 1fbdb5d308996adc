/*
 * Shows a modal dialog built from a JSON layout and answers its buttons. One click handler serves
 * all three: it asks the dialog's content for the layout key of the clicked node, then closes the
 * dialog, hands over a feedback mail or opens the rating prompt. The feedback text and the store
 * address come from CommonTemplate records.
 */
#include "game/PBase.h"

#include <string>

#include "app/CommonTemplate.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "framework/layout/KTLayerJson.h"
#include "game/Common.h"
#include "widgets/QNModalDialog.h"

namespace {

constexpr const char* kInfoDialogFile = "json/infoDialog.json";
constexpr float kInfoDialogScale = 1.1f;
constexpr const char* kRatingMessage =
    "If you like this game please rate it to keep free updates coming. Thanks!";

// A missing record gives an empty string, so callers can join the result or take its c_str()
// without a null check.
std::string commonValue(const char* key)
{
    const CommonTemplate* record = CommonTemplate::Tem(key);
    return record ? record->value : std::string();
}

} // namespace

// The information dialog: close, the feedback mail and the rating prompt, shown modally with
// the pop animation. A missing layout leaves only the sound.
void PBase::showInfoDialog()
{
    Common::sound().play("Common:popup");
    KTLayerJson* layout = KTLayerJson::create(kInfoDialogFile);
    if (!layout) return; // the loader has logged which file
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(engine::Vec2(m_winSize.width / 2.0f, m_winSize.height / 2.0f));
    layout->setScale(kInfoDialogScale);
    if (engine::Node* close = layout->getSubNode("close")) close->setTag(kTagClose);

    QNModalDialog* dialog = QNModalDialog::create(layout, true);
    if (!dialog) return;
    // The dialog owns the buttons, so it outlives their callbacks.
    const KTTouchCallback onClick = [dialog](engine::Node* node, KTTouchEvent*) {
        // The cast gives null if the content is not a layout. Then, as for a node without a key,
        // the name stays empty and no branch runs.
        KTLayerJson* content = dynamic_cast<KTLayerJson*>(dialog->getContent());
        const char* key = content ? content->getSubKeyByNode(node) : nullptr;
        const std::string name = key ? key : "";
        if (name == "close") {
            Common::sound().play("Common:close");
            dialog->close();
        } else if (name == "contactUs") {
            Common::sound().play("Common:button");
            // The version is joined straight onto the record's text; without the record the mail
            // is the version string alone.
            const std::string mail = commonValue("Google:EMAIL_FEEDBACK") +
                                     KTUtils::callaction_retstr(JavaAction::kVersion, "");
            KTUtils::callaction_void(JavaAction::kSendEMail, mail.c_str());
        } else if (name == "rateUs") {
            Common::sound().play("Common:button");
            KTUtils::promptForRating("", kRatingMessage,
                                     commonValue("Google:THIS_APP_STORE_URL").c_str(), false);
        }
    };
    // A button the layout does not have is skipped, so a layout may leave out any of the three.
    for (const char* name : {"close", "contactUs", "rateUs"}) {
        if (KTBase* button = layout->getSubBase(name)) button->setOnClick(onClick);
    }
    addChild(dialog, kZInfoDialog);
    dialog->show(QNModalDialogAnimationPop);
}
