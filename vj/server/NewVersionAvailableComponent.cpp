/*
 * Builds the update offer and carries out the user's answer. The constructor stacks the text, the
 * optional changelog and a row of three buttons, each placed from the bounds of the one before,
 * and sizes the component to fit. buttonClicked then opens the link or stores a decision under the
 * version's key, and ends the modal state. The settings object lives as long as the component, so
 * a stored decision is written when the dialog's content is destroyed.
 */
#include "vj/server/NewVersionAvailableComponent.h"

#include "vj/gui/LabelStyle.h"
#include "vj/gui/ModalDialogs.h"
#include "vj/gui/SnowWhiteTheme.h"
#include "vj/server/LinkOpener.h"
#include "vj/server/NewVersionCheck.h"
#include "vj/server/ServerSettings.h"
#include "vj/server/VersionCheckRecord.h"

namespace vj
{
namespace
{

/** The theme's dark text colour. */
const juce::Colour darkTextColour{0xff413b33};

// A shortcutKey of 0 means no shortcut. The raw pointer is handed to the component container,
// which owns its children.
juce::TextButton* makeButton(const juce::String& text, int shortcutKey)
{
    auto* button = new juce::TextButton(text);
    if (shortcutKey != 0)
        button->addShortcut(juce::KeyPress(shortcutKey));
    return button;
}

} // namespace

NewVersionAvailableComponent::NewVersionAvailableComponent(
    const juce::String& name, const VireonServer::NewProductVersionInfo& replyToOffer,
    const juce::File& propertiesFile)
    : ComponentContainer(name), reply(replyToOffer), properties(VersionCheckRecord::open(propertiesFile))
{
    setComponentID(name);

    LabelStyle labelStyle;
    labelStyle.justification = juce::Justification::centredTop;
    labelStyle.font = SnowWhiteTheme::getSharedInstance().getFont(SnowWhiteTheme::dialogTextFont);
    // A scale of 1 keeps the label from squeezing its text horizontally to make it fit.
    labelStyle.minimumHorizontalScale = 1.0f;
    labelStyle.interceptsMouseClicks = false;
    labelStyle.border = {};
    textLabel = makeInfoLabel("textLabel", labelStyle);
    textLabel->setText(makeText_(), juce::dontSendNotification);
    textLabel->setBounds(margin, margin, 460, 60);
    addComponentWithNameAndId("textLabel", "textLabel", textLabel, true);

    changelogBox = new juce::TextEditor("changelogText", 0);
    changelogBox->setScrollBarThickness(15);
    changelogBox->setMultiLine(true, true);
    changelogBox->setReadOnly(true);
    changelogBox->setBounds(margin, textLabel->getBottom() + margin, 460, 140);
    changelogBox->setColour(juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha(0.1f));
    changelogBox->setColour(juce::TextEditor::textColourId, darkTextColour);
    changelogBox->setText(reply.changelog, false);
    // The box is always created, but shown only when there is a changelog. This must come before
    // buttonsTop, which reads its visibility.
    addComponentWithNameAndId("changelogText", "changelogText", changelogBox, reply.changelog.isNotEmpty());

    // The label ends at 80, so the buttons start at 260 below a changelog (100 to 240) and at 100
    // without one.
    const auto buttonsTop =
        (changelogBox->isVisible() ? changelogBox->getBottom() : textLabel->getBottom()) + margin;

    yesButton = makeButton("Yes", juce::KeyPress::returnKey);
    yesButton->setBounds(margin, buttonsTop, buttonWidth, buttonHeight);
    notNowButton = makeButton("Not now", juce::KeyPress::escapeKey);
    notNowButton->setBounds(yesButton->getRight() + margin, buttonsTop, buttonWidth, buttonHeight);
    skipVersionButton = makeButton("Skip this version", 0);
    skipVersionButton->setBounds(notNowButton->getRight() + margin, buttonsTop, buttonWidth, buttonHeight);

    for (auto [button, id] : {std::pair{yesButton, "yesButton"}, std::pair{notNowButton, "notNowButton"},
                              std::pair{skipVersionButton, "skipVersionButton"}})
    {
        button->addListener(this);
        addComponentWithNameAndId(id, id, button, true);
    }

    // Three buttons of 140, two gaps and two margins of 20 make the width of 500. The height is
    // 310 with a changelog and 150 without.
    setSize(500, skipVersionButton->getBottom() + margin);
    // The background lets clicks through while the children still receive them.
    setInterceptsMouseClicks(false, true);
}

NewVersionAvailableComponent::~NewVersionAvailableComponent()
{
    // Destroying the record writes the choice when one was made.
    properties.reset();
}

// "Yes" leaves the record unchanged. If its link fails the check, nothing is opened, but the
// dialog still closes.
void NewVersionAvailableComponent::buttonClicked(juce::Button* button)
{
    const auto key = makeNextUpdateKey(reply);

    if (button == yesButton)
    {
        // The link was checked when the reply was read; checked again here since this is where
        // it leaves the plug-in.
        if (ServerSettings::isMakerWebsiteLink(reply.url))
            openLinkOnDesktop(reply.url);
    }
    else if (button == notNowButton)
    {
        // The stored value is the moment when the reminder falls due, in milliseconds since 1970,
        // not a duration.
        properties->setValue(
            key, juce::String(juce::Time::currentTimeMillis() + VersionCheckRecord::reminderDelayMs));
    }
    else if (button == skipVersionButton)
    {
        properties->setValue(key, juce::String(VersionCheckRecord::skipVersion));
    }

    // Comes last, after the choice has been put into the record, because it lets the dialog go
    // away.
    setModalComponentState(1);
}

juce::String NewVersionAvailableComponent::makeText_() const
{
    juce::String text = juce::String("A new version of ") + ServerSettings::productName + " is available";

    // The version follows the sentence in brackets, as in "is available (2.1).", and an empty
    // version leaves the brackets out.
    if (reply.version.isNotEmpty())
        text << " (" << reply.version << ")";

    return text + ".\n\nDo you want to download it?";
}

juce::String NewVersionAvailableComponent::getTitle()
{
    return "New version available";
}

void NewVersionAvailableComponent::enterModalWindowIfNeeded(const EnterModalArgs& args)
{
    NewVersionCheck::launch(args);
}

void NewVersionAvailableComponent::showDialog(const VireonServer::NewProductVersionInfo& reply,
                                              const juce::File& propertiesFile, juce::Component* parent)
{
    // The new component is passed as a raw pointer because the dialog takes ownership of it.
    launchPluginDialog(
        getTitle(), juce::DocumentWindow::closeButton,
        new NewVersionAvailableComponent("newVersionAvailableComponent", reply, propertiesFile), dialogKind,
        parent, nullptr);
}

} // namespace vj
