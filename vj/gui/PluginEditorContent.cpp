/*
 * Ties JUCE controls to core parameters in both directions. Binding stores a parameter reference
 * and a control type on the component itself, and the listener callbacks read them back to decide
 * which core call an edit becomes. In the other direction, core notifications lead to
 * updateParameter or a hook of the derived editor, and the update functions write core values into
 * the controls without notifying, so a refresh is not taken for an edit. Four mouse helpers add
 * host gestures, the pop-up value editor, the hovering tap button and right clicks. They are
 * attached during binding and must outlive it, so the destructor unbinds the surviving controls
 * before it releases the helpers.
 */
#include "vj/gui/PluginEditorContent.h"

#include "vj/core/Parameter.h"
#include "vj/core/PluginCore.h"
#include "vj/gui/ClickTests.h"
#include "vj/gui/ControlProperties.h"
#include "vj/gui/HackedTextEditor1.h"
#include "vj/gui/LabelStyle.h"
#include "vj/gui/TallyButton.h"

namespace vj
{

namespace
{
// An empty name in the result means "not bound", and callers test for that rather than for the
// handle. A null component is accepted and gives the same empty reference.
ParameterRef boundParameter(const juce::Component* component)
{
    ParameterRef parameter{0, {}};
    if (component != nullptr)
        getEffectHandleAndParameterName(parameter, *component);
    return parameter;
}

juce::String boundType(const juce::Component& component)
{
    juce::String type;
    getControlType(type, component);
    return type;
}

/** The parameter of the component or of the nearest bound component above it. */
ParameterRef boundParameterAtOrAbove(const juce::Component* component)
{
    // The component under the pointer can be an unbound child inside a bound control, so the
    // search climbs the parents until a name turns up. Reaching the top without one gives the
    // empty reference.
    for (; component != nullptr; component = component->getParentComponent())
        if (auto parameter = boundParameter(component); parameter.name.isNotEmpty())
            return parameter;
    return {0, {}};
}
} // namespace

//==============================================================================
/** Opens a host gesture while the left button holds a bound switch or button down. */
class PluginEditorContent::SwitchOrButtonBeginEndChangeHelper : public juce::MouseListener
{
public:
    // The helpers keep a plain reference to the content. It stays valid because the content owns
    // them and destroys them in its own destructor.
    explicit SwitchOrButtonBeginEndChangeHelper(PluginEditorContent& c) : content(c) {}

    // A button that triggers on release fires buttonClicked from its own mouseUp, which JUCE runs
    // before the listeners' mouseUp. The parameter change therefore falls between this begin and
    // the end below.
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown())
            if (const auto parameter = boundParameter(e.eventComponent); parameter.name.isNotEmpty())
                content.core_().beginParameterGesture(parameter, true);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // On a mouse-up, JUCE's modifiers still include the button being released, so this test
        // matches the one in mouseDown and the two calls stay paired for a left click.
        if (e.mods.isLeftButtonDown())
            if (const auto parameter = boundParameter(e.eventComponent); parameter.name.isNotEmpty())
                content.core_().endParameterGesture(parameter, true);
    }

private:
    PluginEditorContent& content;
};

//==============================================================================
/** Shows a parameter's value text editor on a double-click of its slider or display, and hides
    it on Return, Escape, focus loss or a click anywhere else. */
class PluginEditorContent::ParameterEditorVisibilityHelper : public juce::MouseListener,
                                                             public juce::TextEditor::Listener,
                                                             public juce::ComponentListener
{
public:
    explicit ParameterEditorVisibilityHelper(PluginEditorContent& c) : content(c) {}
    // Hiding also takes this object off the desktop's global listener list, which would otherwise
    // keep a pointer to a destroyed helper.
    ~ParameterEditorVisibilityHelper() override { hideEditor(); }

    juce::TextEditor* getShownEditor() const { return shown.getComponent(); }

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (!e.mods.isLeftButtonDown() || e.eventComponent == nullptr || !e.eventComponent->isEnabled())
            return;
        const auto parameter = boundParameter(e.eventComponent);
        // hasTextEditor is asked first, so the derived editor can refuse an editor for a parameter
        // at the moment of the click, whatever getTextEditor would return.
        if (parameter.name.isEmpty() || !content.hasTextEditor(parameter))
            return;
        if (auto* editor = content.getTextEditor(parameter))
            showEditor(*editor);
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        // This handler is reached from the bound controls as well as from the desktop. Without a
        // shown editor there is nothing to close, so ordinary clicks on sliders and displays pass
        // through.
        auto* editor = shown.getComponent();
        if (editor == nullptr || !listeningToDesktop)
            return;
        // Positions are compared in screen coordinates because the click may land on any
        // component. A click outside does not hide the editor directly: it takes the keyboard
        // focus away, and the focus loss then leads to hideEditor.
        if (!editor->getScreenBounds().contains(e.getScreenPosition()))
            if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                focused->giveAwayKeyboardFocus();
    }

    // At most one editor is shown at a time: a different one is hidden first, and asking again for
    // the current one changes nothing, so its listeners are not registered anew.
    void showEditor(juce::TextEditor& editor)
    {
        if (shown == &editor)
            return;
        hideEditor();
        shown = &editor;
        editor.setVisible(true);
        editor.addListener(this);
        editor.addComponentListener(this);
        // Passing true also asks for the keyboard focus. That has to come after setVisible, since
        // a hidden component cannot take the focus, and without it there would be no focus loss to
        // close the editor later.
        editor.toFront(true);
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        listeningToDesktop = true;
    }

    void hideEditor()
    {
        // The global listener is removed whether or not the editor still exists, because the safe
        // pointer may already be null when the editor is being deleted.
        if (listeningToDesktop)
            juce::Desktop::getInstance().removeGlobalMouseListener(this);
        listeningToDesktop = false;
        if (auto* editor = shown.getComponent())
        {
            // Cleared before the editor is touched. Hiding a focused editor can set off further
            // callbacks, and a nested hideEditor then finds nothing left to do.
            shown = nullptr;
            editor->removeListener(this);
            editor->removeComponentListener(this);
            editor->setVisible(false);
        }
        shown = nullptr;
    }

    // Return only hides the editor here; the value is sent to the core by the content's own
    // textEditorReturnKeyPressed. Escape and focus loss have no such counterpart, so they close
    // the editor without applying the typed text.
    void textEditorReturnKeyPressed(juce::TextEditor&) override { hideEditor(); }
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { hideEditor(); }
    void textEditorFocusLost(juce::TextEditor&) override { hideEditor(); }
    void componentBeingDeleted(juce::Component&) override { hideEditor(); }

private:
    PluginEditorContent& content;
    // A safe pointer, because the editor belongs to the derived editor or its owner and can be
    // deleted while it is shown.
    juce::Component::SafePointer<juce::TextEditor> shown;
    bool listeningToDesktop = false;
};

//==============================================================================
/** Shows a parameter's tap button while the pointer is over the parameter's slider or the
    button itself, and fades it out half a second after the pointer has left them. */
class PluginEditorContent::ParameterTapButtonVisibilityHelper : public juce::MouseListener,
                                                                private juce::Timer
{
public:
    static constexpr int lingerMs = 500;
    static constexpr int fadeMs = 500;

    explicit ParameterTapButtonVisibilityHelper(PluginEditorContent& c) : content(c) {}
    // Hides at once rather than fading, as the animator is a member and is destroyed together with
    // this helper.
    ~ParameterTapButtonVisibilityHelper() override { hide(false); }

    juce::Component* getShownButton() const { return shownButton.getComponent(); }

    void mouseEnter(const juce::MouseEvent& e) override
    {
        if (e.eventComponent == nullptr || !e.eventComponent->isEnabled())
            return;
        const auto entered = boundParameter(e.eventComponent);
        if (entered.name.isEmpty() || !content.hasTapButton(entered))
            return;
        auto* button = content.getTapButton(entered);
        if (button == nullptr)
            return;

        // Moving straight from one parameter's slider to another's fades the old button out.
        // Coming back to the same button skips this, so it does not flicker. hide also clears the
        // shown state, so the new parameter and button are stored after it.
        if (shownButton != button)
            hide(true);
        shownParameter = entered;
        shownButton = button;
        // A fade from an earlier hide may still be running on this button. It is stopped where it
        // is, and the opacity is then put back to full, or the button could reappear half
        // transparent or invisible.
        animator.cancelAnimation(button, false);
        button->setAlpha(1.0f);
        button->setVisible(true);
        // False leaves the keyboard focus where it is, so merely hovering over a slider does not
        // close an open value editor.
        button->toFront(false);
        startTimer(lingerMs);
    }

    void mouseExit(const juce::MouseEvent&) override
    {
        // The timer repeats every 500 ms from the moment of entry, so leaving restarts it to give
        // the full delay. With an entry at 0 ms and an exit at 1200 ms, the next check comes at
        // 1700 ms instead of 1500 ms.
        if (shownParameter.name.isNotEmpty() && isTimerRunning())
            startTimer(lingerMs);
    }

    // Stops the timer and forgets the button in both cases. During a fade the animator alone still
    // deals with the button, and getShownButton already returns null. Calling this with nothing
    // shown is harmless.
    void hide(bool fade)
    {
        stopTimer();
        if (auto* button = shownButton.getComponent())
        {
            if (fade)
                animator.fadeOut(button, fadeMs);
            else
            {
                animator.cancelAnimation(button, false);
                button->setVisible(false);
            }
        }
        shownButton = nullptr;
        shownParameter = {0, {}};
    }

private:
    void timerCallback() override
    {
        // The pointer's position is looked up afresh instead of being tracked through enter and
        // exit events, because moving from the slider to its tap button sends an exit although the
        // parameter stays the same.
        auto* under = juce::Desktop::getInstance().findComponentAt(
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
        // Any bound control of the same parameter under the pointer keeps the button up, a display
        // included, though only sliders and tap buttons make it appear. hasTapButton is asked
        // again, so the button goes away when the parameter stops offering one, even with the
        // pointer still on it. Returning leaves the timer running for the next check.
        if (boundParameterAtOrAbove(under) == shownParameter && content.hasTapButton(shownParameter))
            return;
        hide(true);
    }

    PluginEditorContent& content;
    ParameterRef shownParameter{0, {}};
    juce::Component::SafePointer<juce::Component> shownButton;
    juce::ComponentAnimator animator;
};

//==============================================================================
/** Reports a right click that starts and ends on a bound control. */
class PluginEditorContent::ParameterControlRightClickHelper : public juce::MouseListener
{
public:
    explicit ParameterControlRightClickHelper(PluginEditorContent& c) : content(c) {}

    void mouseUp(const juce::MouseEvent& e) override
    {
        // JUCE sets originalComponent to where the event occurred and eventComponent to the one it
        // is reported for. Requiring both to be the same leaves out events relayed from another
        // component.
        if (e.eventComponent == nullptr || e.originalComponent != e.eventComponent ||
            !isRightClickOn(e, *e.eventComponent))
            return;
        if (const auto parameter = boundParameter(e.eventComponent); parameter.name.isNotEmpty())
            content.parameterControlRightClicked(*e.eventComponent, parameter);
    }

private:
    PluginEditorContent& content;
};

//==============================================================================
PluginEditorContent::PluginEditorContent(PluginCore* core, const Options& options)
    : PluginSimpleEditorContent(core, options),
      beginEndHelper(std::make_unique<SwitchOrButtonBeginEndChangeHelper>(*this)),
      editorVisibilityHelper(std::make_unique<ParameterEditorVisibilityHelper>(*this)),
      tapVisibilityHelper(std::make_unique<ParameterTapButtonVisibilityHelper>(*this)),
      rightClickHelper(std::make_unique<ParameterControlRightClickHelper>(*this))
{
}

PluginEditorContent::~PluginEditorContent()
{
    // The order matters: the tap button is hidden while it can still be reached, then the controls
    // are unbound, which needs the helper pointers, and only then are the helpers destroyed.
    // Controls that were members of the derived editor are gone by now, and their safe pointers
    // read null.
    tapVisibilityHelper->hide(false);
    for (auto& control : boundControls)
        if (auto* component = control.getComponent())
            unbind_(*component);
    rightClickHelper.reset();
    tapVisibilityHelper.reset();
    editorVisibilityHelper.reset();
    beginEndHelper.reset();
}

juce::TextEditor* PluginEditorContent::getShownTextEditor() const
{
    return editorVisibilityHelper->getShownEditor();
}

juce::Component* PluginEditorContent::getShownTapButton() const
{
    return tapVisibilityHelper->getShownButton();
}

//==============================================================================
void PluginEditorContent::bind_(juce::Component& component, const juce::String& type,
                                const ParameterRef& parameter)
{
    setControlType(type, component);
    setEffectHandleAndParameterName(parameter, component);
    // Binding a control again replaces its type and reference but lists it only once, so the
    // destructor unbinds it once. The list holds safe pointers and does not own the controls.
    boundControls.addIfNotAlreadyThere(&component);
}

void PluginEditorContent::unbind_(juce::Component& component)
{
    // The listeners to remove are found from the component's class, not from its stored type, so
    // nothing depends on which bind function was used. JUCE ignores the removal of a listener that
    // was not registered, which is why the four helpers below can be removed without checking.
    if (auto* slider = dynamic_cast<juce::Slider*>(&component))
        slider->removeListener(this);
    if (auto* button = dynamic_cast<juce::Button*>(&component))
        button->removeListener(this);
    if (auto* editor = dynamic_cast<juce::TextEditor*>(&component))
        editor->removeListener(this);
    if (auto* comboBox = dynamic_cast<juce::ComboBox*>(&component))
        comboBox->removeListener(this);
    for (juce::MouseListener* helper :
         {(juce::MouseListener*)beginEndHelper.get(), (juce::MouseListener*)editorVisibilityHelper.get(),
          (juce::MouseListener*)tapVisibilityHelper.get(), (juce::MouseListener*)rightClickHelper.get()})
        component.removeMouseListener(helper);
}

void PluginEditorContent::bindSlider(juce::Slider& slider, const ParameterRef& parameter)
{
    // Sliders do not get the begin/end helper, because sliderDragStarted and sliderDragEnded
    // already open and close their gestures. The false in the calls below leaves out mouse events
    // of child components.
    bind_(slider, controlType::slider, parameter);
    slider.addListener(this);
    slider.addMouseListener(editorVisibilityHelper.get(), false);
    slider.addMouseListener(tapVisibilityHelper.get(), false);
    slider.addMouseListener(rightClickHelper.get(), false);
}

void PluginEditorContent::bindButton(juce::Button& button, const ParameterRef& parameter)
{
    bind_(button, controlType::button, parameter);
    button.addListener(this);
    button.addMouseListener(beginEndHelper.get(), false);
    button.addMouseListener(rightClickHelper.get(), false);
}

void PluginEditorContent::bindSwitch(juce::Button& button, const ParameterRef& parameter)
{
    // bindButton stores the plain button type, so the specific type has to be set after it; the
    // other way round it would be overwritten and buttonClicked would take the wrong branch. The
    // sync switch, radio and tap variants depend on the same order.
    bindButton(button, parameter);
    setControlType(controlType::switch_, button);
}

void PluginEditorContent::bindSyncSwitch(juce::Button& button, const ParameterRef& parameter)
{
    bindButton(button, parameter);
    setControlType(controlType::syncSwitch, button);
}

void PluginEditorContent::bindRadioButton(juce::Button& button, const ParameterRef& parameter, int radioIndex)
{
    bindButton(button, parameter);
    setControlType(controlType::radio, button);
    // buttonClicked reads this index back to know which value the button stands for. Without it a
    // click on a radio button changes nothing.
    setRadioIndex(radioIndex, button);
}

void PluginEditorContent::bindTapButton(juce::Button& button, const ParameterRef& parameter)
{
    bindButton(button, parameter);
    setControlType(controlType::tap, button);
    // With the helper on the button as well as on the slider, entering the button cancels a fade
    // in progress and renews the delay.
    button.addMouseListener(tapVisibilityHelper.get(), false);
}

void PluginEditorContent::bindDisplay(juce::Label& label, const ParameterRef& parameter)
{
    // A display has no value listener, since this class only writes to the label. It takes part in
    // the double-click that opens the value editor and in right clicks.
    bind_(label, controlType::display, parameter);
    label.addMouseListener(editorVisibilityHelper.get(), false);
    label.addMouseListener(rightClickHelper.get(), false);
}

void PluginEditorContent::bindTextEditor(juce::TextEditor& editor, const ParameterRef& parameter)
{
    bind_(editor, controlType::editor, parameter);
    editor.addListener(this);
}

void PluginEditorContent::bindComboBox(juce::ComboBox& comboBox, const ParameterRef& parameter)
{
    bind_(comboBox, controlType::combo, parameter);
    comboBox.addListener(this);
    comboBox.addMouseListener(rightClickHelper.get(), false);
}

//==============================================================================
std::unique_ptr<ProSlider> PluginEditorContent::createSlider(const juce::String& name,
                                                             const ProSlider::Options& options,
                                                             const ParameterRef& parameter)
{
    auto slider = std::make_unique<ProSlider>(name, options);
    bindSlider(*slider, parameter);
    return slider;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createButton(const juce::String& name,
                                                                  const RichTextButton::Options& options,
                                                                  const ParameterRef& parameter)
{
    auto button = makeRichTextButton(name, options);
    bindButton(*button, parameter);
    return button;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createSwitch(const juce::String& name,
                                                                  const RichTextButton::Options& options,
                                                                  const ParameterRef& parameter)
{
    auto button = makeRichTextButton(name, options);
    bindSwitch(*button, parameter);
    return button;
}

std::unique_ptr<juce::ToggleButton> PluginEditorContent::createToggleSwitch(const juce::String& name,
                                                                            const ParameterRef& parameter)
{
    // juce::ToggleButton flips its own state on a click. buttonClicked relies on that for
    // switches, sync switches and radio buttons: one that does not toggle on a click has no effect
    // there.
    auto button = std::make_unique<juce::ToggleButton>(name);
    bindSwitch(*button, parameter);
    return button;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createSyncSwitch(const juce::String& name,
                                                                      const RichTextButton::Options& options,
                                                                      const ParameterRef& parameter)
{
    auto button = makeRichTextButton(name, options);
    bindSyncSwitch(*button, parameter);
    return button;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createRadioButton(const juce::String& name,
                                                                       const RichTextButton::Options& options,
                                                                       const ParameterRef& parameter,
                                                                       int radioIndex)
{
    auto button = makeRichTextButton(name, options);
    bindRadioButton(*button, parameter, radioIndex);
    return button;
}

std::unique_ptr<RichTextButton> PluginEditorContent::createTapButton(const juce::String& name,
                                                                     const RichTextButton::Options& options,
                                                                     const ParameterRef& parameter)
{
    auto button = makeRichTextButton(name, options);
    bindTapButton(*button, parameter);
    return button;
}

std::unique_ptr<TallyButton> PluginEditorContent::createTallyButton(const juce::String& name,
                                                                    const SpriteFrames& frames,
                                                                    const ParameterRef& parameter)
{
    auto button = std::make_unique<TallyButton>(name, frames);
    bindButton(*button, parameter);
    // Set after bindButton for the same reason as in bindSwitch: it replaces the plain button
    // type.
    setControlType(controlType::tally, *button);
    return button;
}

std::unique_ptr<juce::Label> PluginEditorContent::createDisplay(const juce::String& name,
                                                                const LabelStyle& style,
                                                                const ParameterRef& parameter)
{
    std::unique_ptr<juce::Label> label(makeInfoLabel(name, style));
    bindDisplay(*label, parameter);
    return label;
}

std::unique_ptr<juce::TextEditor> PluginEditorContent::createTextEditor(const juce::String& name,
                                                                        const ParameterRef& parameter)
{
    // The namespace is needed because the member function of the same name would otherwise hide
    // the free one.
    std::unique_ptr<juce::TextEditor> editor(vj::createTextEditor(name, 0));
    bindTextEditor(*editor, parameter);
    return editor;
}

std::unique_ptr<juce::ComboBox> PluginEditorContent::createComboBox(const juce::String& name,
                                                                    const ParameterRef& parameter)
{
    auto comboBox = std::make_unique<juce::ComboBox>(name);
    bindComboBox(*comboBox, parameter);
    return comboBox;
}

//==============================================================================
void PluginEditorContent::updateSlider(const ParameterRef& parameter)
{
    auto* slider = getSlider(parameter);
    if (slider == nullptr)
        return;

    auto& core = core_();
    const int kind = core.getParameterKind(parameter);
    // Only kinds within this span have their step size adjusted. For others the slider keeps the
    // range and interval it was given, and just the value below is set.
    if (kind >= Parameter::kindEngineContinuous && kind <= Parameter::kindEngineSyncable)
    {
        const double minimum = slider->getMinimum(), maximum = slider->getMaximum();
        const int states = core.getParameterNumStates(parameter);
        // A syncable parameter moves in steps only while it is synced, so its interval has to be
        // worked out again on each update.
        const bool stepped = (kind >= Parameter::kindBool && kind <= Parameter::kindEngineList) ||
                             (kind == Parameter::kindEngineSyncable && core.isParameterSynced(parameter));
        // The states are spread evenly with both ends included: a range of 0 to 1 with 5 states
        // gives an interval of 1 / 4 = 0.25. Fewer than two states would divide by zero or less,
        // so they get 0, which JUCE treats as continuous.
        slider->setRange(minimum, maximum, stepped && states >= 2 ? (maximum - minimum) / (states - 1) : 0.0);
    }
    // Set after the range, because JUCE fits a new value to the interval in force. The slider's
    // value is the normalised value itself, and sliderValueChanged hands it back in the same form.
    slider->setValue(core.getParameterNormalised(parameter), juce::dontSendNotification);
    if (auto* proSlider = dynamic_cast<ProSlider*>(slider))
        proSlider->setDefaultValue(core.getParameterDefaultNormalised(parameter));
}

void PluginEditorContent::updateTallyButton(const ParameterRef& parameter)
{
    if (auto* button = getTallyButton(parameter))
    {
        button->setTally(core_().getParameterIndex(parameter));
        button->updateFrame();
    }
}

void PluginEditorContent::updateSwitch(const ParameterRef& parameter, bool withText)
{
    if (auto* button = getSwitch(parameter))
    {
        button->setToggleState(core_().getParameterBool(parameter), juce::dontSendNotification);
        if (withText)
            button->setButtonText(core_().getParameterValueText(parameter, true));
    }
}

void PluginEditorContent::updateSyncSwitch(const ParameterRef& parameter)
{
    if (auto* button = getSyncSwitch(parameter))
        button->setToggleState(core_().isParameterSynced(parameter), juce::dontSendNotification);
}

void PluginEditorContent::updateRadioButtons(const ParameterRef& parameter)
{
    // Only the button of the current index is switched on. The others go off only if they share a
    // JUCE radio group with it, which is not set up here.
    if (auto* button = getRadioButton(parameter, core_().getParameterIndex(parameter)))
        button->setToggleState(true, juce::dontSendNotification);
}

void PluginEditorContent::updateDisplay(const ParameterRef& parameter, bool withUnit)
{
    if (auto* label = getDisplay(parameter))
        label->setText(core_().getParameterValueText(parameter, withUnit), juce::dontSendNotification);
}

void PluginEditorContent::updateTextEditor(const ParameterRef& parameter)
{
    // The text goes in without its unit, as a plain number to edit, and the false keeps the editor
    // from reporting it as a change.
    if (auto* editor = getTextEditor(parameter))
        editor->setText(core_().getParameterValueText(parameter, false), false);
}

void PluginEditorContent::updateComboBox(const ParameterRef& parameter)
{
    if (auto* comboBox = getComboBox(parameter))
    {
        const int index = core_().getParameterIndex(parameter);
        // An index outside the items leaves the present selection alone, where JUCE would
        // otherwise clear it.
        if (index >= 0 && index < comboBox->getNumItems())
            comboBox->setSelectedItemIndex(index, juce::dontSendNotification);
    }
}

void PluginEditorContent::updateSprite(const ParameterRef& parameter)
{
    if (auto* sprite = getSprite(parameter))
    {
        const int index = core_().getParameterIndex(parameter);
        if (index >= 0 && index < sprite->getNumFrames())
            sprite->setFrame(index);
    }
}

//==============================================================================
void PluginEditorContent::bpmChanged(PluginCore&)
{
    tempoChanged();
}

void PluginEditorContent::busesLayoutChanged(PluginCore&)
{
    audioSetupChanged();
}

void PluginEditorContent::sampleRateChanged(PluginCore&)
{
    audioSetupChanged();
}

void PluginEditorContent::undoHistoryChanged(PluginCore&)
{
    historyChanged();
}

void PluginEditorContent::parameterChanged(PluginCore&, const ParameterRef& parameter, void*)
{
    // The source argument is not looked at, so a change is shown in the same way whoever made it.
    // No loop follows, because the update functions do not notify.
    updateParameter(parameter);
}

void PluginEditorContent::parameterSyncChanged(PluginCore&, const ParameterRef& parameter, void*)
{
    updateParameter(parameter);
}

void PluginEditorContent::stateLoaded(PluginCore& core, int loadMode)
{
    PluginSimpleEditorContent::stateLoaded(core, loadMode);
    // Hidden without a fade, since the loaded state may no longer offer a tap button for the
    // hovered parameter. An undo step leaves the preset browser's selection and name untouched,
    // which is why it is left out below.
    tapVisibilityHelper->hide(false);
    if (loadMode != PluginCore::kUndoState)
        showSourcePreset_();
    historyChanged();
}

void PluginEditorContent::sourcePresetChanged(PluginCore&)
{
    showSourcePreset_();
}

void PluginEditorContent::stateDirtyChanged(PluginCore&)
{
    if (auto* browser = presetManagerComponent.get())
        browser->setDirtyIndicatorVisible(core_().isStateDirty());
}

void PluginEditorContent::showSourcePreset_()
{
    // The weak reference reads null when no browser was set or when it has been deleted, so the
    // browser may go away before this editor does.
    auto* browser = presetManagerComponent.get();
    const auto* setup = core_().getSetup();
    if (browser == nullptr || setup == nullptr)
        return;
    browser->selectSourcePreset();
    browser->setLoadedPresetName(setup->getSourcePresetName());
}

//==============================================================================
void PluginEditorContent::sliderValueChanged(juce::Slider* slider)
{
    if (const auto parameter = boundParameter(slider); parameter.name.isNotEmpty())
        core_().setParameterNormalised(parameter, (float)slider->getValue(), true);
}

// Affects only displays that the derived editor declares as shown while changing. They appear when
// a drag starts and disappear when it ends; others keep their visibility.
void PluginEditorContent::showDisplayWhileChanging_(const ParameterRef& parameter, bool show)
{
    if (!isDisplayShownOnlyWhileChanging(parameter))
        return;
    if (auto* label = getDisplay(parameter))
    {
        label->setVisible(show);
        if (show)
            label->toFront(false);
    }
}

void PluginEditorContent::sliderDragStarted(juce::Slider* slider)
{
    if (const auto parameter = boundParameter(slider); parameter.name.isNotEmpty())
    {
        core_().beginParameterGesture(parameter, true);
        showDisplayWhileChanging_(parameter, true);
    }
}

void PluginEditorContent::sliderDragEnded(juce::Slider* slider)
{
    if (const auto parameter = boundParameter(slider); parameter.name.isNotEmpty())
    {
        core_().endParameterGesture(parameter, true);
        showDisplayWhileChanging_(parameter, false);
    }
}

void PluginEditorContent::comboBoxChanged(juce::ComboBox* comboBox)
{
    const auto parameter = boundParameter(comboBox);
    if (parameter.name.isEmpty())
        return;
    auto& core = core_();
    // A combo box has no drag to mark the beginning and end of an edit, so the selection is
    // wrapped in a gesture of its own.
    core.beginParameterGesture(parameter, true);
    core.setParameterIndex(parameter, comboBox->getSelectedItemIndex(), nullptr);
    core.endParameterGesture(parameter, true);
}

void PluginEditorContent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // The visibility helper may listen to the same editor and hide it on Return. Hiding does not
    // alter the text, so it does not matter which of the two handlers runs first.
    const auto parameter = boundParameter(&editor);
    const auto text = editor.getText().trim();
    // A text without any digit is no number: it leaves the value alone rather than setting 0.
    if (parameter.name.isNotEmpty() && text.containsAnyOf("0123456789"))
        core_().setParameterValue(parameter, text.getFloatValue(), true, nullptr);
}

void PluginEditorContent::buttonClicked(juce::Button* button)
{
    const auto parameter = boundParameter(button);
    if (parameter.name.isEmpty())
        return;
    auto& core = core_();
    const auto type = boundType(*button);

    // A toggling button has already flipped when this is called, so its state is the new value and
    // is copied to the core. Other buttons carry no state, so their new value is worked out from
    // the core's current one below.
    if (button->getClickingTogglesState())
    {
        if (type == controlType::switch_)
            core.setParameterBool(parameter, button->getToggleState(), true, nullptr);
        else if (type == controlType::syncSwitch)
            core.setParameterSynced(parameter, button->getToggleState(), nullptr);
        else if (int index = 0; type == controlType::radio && getRadioIndex(index, *button))
            core.setParameterIndex(parameter, index, nullptr);
        return;
    }

    const int kind = core.getParameterKind(parameter);
    if (type == controlType::button)
    {
        if (kind == Parameter::kindBool || kind == Parameter::kindEngineBool)
            core.setParameterBool(parameter, !core.getParameterBool(parameter), true, nullptr);
        else if (kind >= Parameter::kindDiscrete && kind <= Parameter::kindEngineList)
        {
            // A stepped parameter without states has nowhere to step to.
            if (const int states = core.getParameterNumStates(parameter); states > 0)
                core.setParameterIndex(parameter, (core.getParameterIndex(parameter) + 1) % states, nullptr);
        }
        else if (double value = 0.0; kind == Parameter::kindEvent && getEventValue(value, *button))
            core.setParameterValue(parameter, (float)value, true, nullptr);
    }
    else if (type == controlType::tally)
    {
        // The index comes from the button's own tally instead of being stepped from the core's
        // value, and only for kinds that have an index.
        if (auto* tally = dynamic_cast<TallyButton*>(button);
            tally != nullptr && kind >= Parameter::kindBool && kind <= Parameter::kindEngineList)
            core_().setParameterIndex(parameter, tally->getTally(), nullptr);
    }
    else if (type == controlType::tap)
        tapped_(*button, parameter);
}

void PluginEditorContent::tapped_(juce::Button& button, const ParameterRef& parameter)
{
    // A button put up by the hover helper can still be visible after its parameter has stopped
    // offering one, and such a tap is dropped. Tap buttons that the helper is not showing skip
    // this check.
    if (&button == getShownTapButton() && !hasTapButton(parameter))
        return;
    // One detector serves all tap buttons, so it starts over when the parameter changes. Otherwise
    // the time between taps on two different buttons would count as an interval.
    if (tappedParameter.name.isEmpty() || !(tappedParameter == parameter))
    {
        tappedParameter = parameter;
        tapDetector.reset();
    }
    tapDetector.tap();

    auto& core = core_();
    const int kind = core.getParameterKind(parameter);
    // The tap above is recorded even when nothing is set here, so the detector can collect enough
    // of them. A syncable parameter is set only while it is not synced.
    if (!tapDetector.isReady() ||
        !(kind == Parameter::kindEngineContinuous ||
          (kind == Parameter::kindEngineSyncable && !core.isParameterSynced(parameter))))
        return;

    // The unit decides which reading is used: the interval for "s", the frequency for "Hz". Any
    // other unit, "ms" for instance, leaves the parameter as it is.
    const auto unit = core.getParameterUnitText(parameter);
    if (unit == "s")
        core.setParameterValue(parameter, tapDetector.getInterval(), true, nullptr);
    else if (unit == "Hz")
        core.setParameterValue(parameter, tapDetector.getFrequency(), true, nullptr);
}

} // namespace vj
