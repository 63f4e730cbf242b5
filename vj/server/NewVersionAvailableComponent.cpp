#include "vj/server/NewVersionAvailableComponent.h"

#include "vj/server/LinkOpener.h"
#include "vj/server/NewVersionCheck.h"
#include "vj/server/ServerSettings.h"
#include "vj/server/VersionCheckRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vj
{
namespace
{

/** The dark text colour of the light dialog theme. */
const juce::Colour darkTextColour{0xff413b33};

void endModalState(int result)
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState(result);
}

} // namespace

NewVersionAvailableComponent::NewVersionAvailableComponent(
    const juce::String& name, const VireonServer::NewProductVersionInfo& replyToOffer,
    const juce::File& propertiesFile)
    : juce::Component(name), reply(replyToOffer), properties(VersionCheckRecord::open(propertiesFile)),
      yesButton("Yes"), notNowButton("Not now"), skipVersionButton("Skip this version")
{
    setComponentID(name);

    textLabel.setComponentID("textLabel");
    textLabel.setJustificationType(juce::Justification::centredTop);
    textLabel.setMinimumHorizontalScale(1.0f);
    textLabel.setInterceptsMouseClicks(false, false);
    textLabel.setBorderSize({});
    textLabel.setColour(juce::Label::textColourId, darkTextColour);
    textLabel.setText(makeText_(), juce::dontSendNotification);
    textLabel.setBounds(margin, margin, 460, 60);
    addAndMakeVisible(textLabel);

    changelogBox.setName("changelogText");
    changelogBox.setComponentID("changelogText");
    changelogBox.setPasswordCharacter(0);
    changelogBox.setScrollBarThickness(15);
    changelogBox.setMultiLine(true, true);
    changelogBox.setReadOnly(true);
    changelogBox.setBounds(margin, textLabel.getBottom() + margin, 460, 140);
    changelogBox.setColour(juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha(0.1f));
    changelogBox.setColour(juce::TextEditor::textColourId, darkTextColour);
    changelogBox.setText(reply.changelog, false);
    addChildComponent(changelogBox);
    changelogBox.setVisible(reply.changelog.isNotEmpty());

    const auto buttonsTop =
        (changelogBox.isVisible() ? changelogBox.getBottom() : textLabel.getBottom()) + margin;

    yesButton.setComponentID("yesButton");
    yesButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    yesButton.setBounds(margin, buttonsTop, buttonWidth, buttonHeight);

    notNowButton.setComponentID("notNowButton");
    notNowButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    notNowButton.setBounds(yesButton.getRight() + margin, buttonsTop, buttonWidth, buttonHeight);

    skipVersionButton.setComponentID("skipVersionButton");
    skipVersionButton.setBounds(notNowButton.getRight() + margin, buttonsTop, buttonWidth, buttonHeight);

    for (auto* button : {&yesButton, &notNowButton, &skipVersionButton})
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }

    setSize(500, skipVersionButton.getBottom() + margin);
    setInterceptsMouseClicks(false, true);
}

NewVersionAvailableComponent::~NewVersionAvailableComponent()
{
    // Destroying the record writes the choice when one was made.
    properties.reset();
}

void NewVersionAvailableComponent::buttonClicked(juce::Button* button)
{
    const auto key = makeNextUpdateKey(reply);

    if (button == &yesButton)
    {
        // The link was checked when the reply was read; checked again here since this is where
        // it leaves the plug-in.
        if (ServerSettings::isMakerWebsiteLink(reply.url))
            openLinkOnDesktop(reply.url);
    }
    else if (button == &notNowButton)
    {
        properties->setValue(
            key, juce::String(juce::Time::currentTimeMillis() + VersionCheckRecord::reminderDelayMs));
    }
    else if (button == &skipVersionButton)
    {
        properties->setValue(key, juce::String(VersionCheckRecord::skipVersion));
    }

    endModalState(1);
}

juce::String NewVersionAvailableComponent::makeText_() const
{
    juce::String text = juce::String("A new version of ") + ServerSettings::productName + " is available";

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
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = getTitle();
    options.content.setOwned(
        new NewVersionAvailableComponent("newVersionAvailableComponent", reply, propertiesFile));
    options.componentToCentreAround = parent;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;

    if (auto* window = options.launchAsync())
    {
        window->getProperties().set("vj_modalId", dialogKind);
        window->setAlwaysOnTop(juce::PluginHostType::getPluginLoadedAs() !=
                               juce::AudioProcessor::wrapperType_Undefined);
        window->grabKeyboardFocus();
    }
}

} // namespace vj
