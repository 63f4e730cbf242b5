#pragma once

#include "vj/core/base/LambdaThreadLauncher.h"
#include "vj/core/base/SettingsFile.h"
#include "vj/gui/ComponentContainer.h"
#include "vj/server/VireonServer.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vj
{

/** The dialog content that offers a newer version: a text naming it, the changelog when there
    is one, and "Yes" (open the download page; Return), "Not now" (ask again in a day; Escape) and
    "Skip this version" (never ask about it again). The choice is stored in "versioncheck.xml"
    under the version's key and reaches the disk when the component is destroyed; every button
    also ends the modal state of the dialog that holds it. The component owns its children as a
    container and is itself owned by the dialog. Message thread only.
*/
class NewVersionAvailableComponent : public ComponentContainer, public juce::Button::Listener
{
public:
    /** What the starter of the check passes; copied by value into the check. */
    struct EnterModalArgs
    {
        /** Sent as "i". */
        int productId = 0;
        /** "versioncheck.xml". */
        juce::File propertiesFile;
        /** The component the dialog is centred on (the editor); held by a weak reference. */
        juce::Component* parentComponent = nullptr;
        /** Runs the check; null for the process-wide launcher. */
        LambdaThreadLauncher* launcher = nullptr;
    };

    static constexpr int dialogKind = 5;

    NewVersionAvailableComponent(const juce::String& name, const VireonServer::NewProductVersionInfo& reply,
                                 const juce::File& propertiesFile);
    ~NewVersionAvailableComponent() override;

    void buttonClicked(juce::Button* button) override;

    /** Message thread. Starts the check on a thread of its own ("newVersionCheck") and returns at
        once; when the server offers a version the record allows, the dialog follows on the
        message thread, unless the parent component is gone by then. */
    static void enterModalWindowIfNeeded(const EnterModalArgs& args);

    /** Message thread. Shows the dialog for the reply, centred on the parent (on the main
        display when null); the dialog owns the component, is deleted when dismissed and closes
        with the parent. */
    static void showDialog(const VireonServer::NewProductVersionInfo& reply, const juce::File& propertiesFile,
                           juce::Component* parent);

    static juce::String getTitle();

private:
    static constexpr int margin = 20;
    static constexpr int buttonWidth = 140;
    static constexpr int buttonHeight = 30;

    juce::String makeText_() const;

    const VireonServer::NewProductVersionInfo reply;
    std::unique_ptr<SettingsFile> properties;

    juce::Label* textLabel;
    juce::TextEditor* changelogBox;
    juce::TextButton* yesButton;
    juce::TextButton* notNowButton;
    juce::TextButton* skipVersionButton;

    JUCE_DECLARE_NON_COPYABLE(NewVersionAvailableComponent)
};

} // namespace vj
