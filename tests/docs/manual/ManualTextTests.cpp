#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The manual's source with every run of white space as one space, so that a name broken across
    source lines still reads as one. */
juce::String manualText()
{
    const auto source = juce::File(VANTOR_USER_MANUAL_SOURCE).loadFileAsString();
    EXPECT_TRUE(source.isNotEmpty()) << VANTOR_USER_MANUAL_SOURCE;
    juce::String text;
    bool inSpace = false;
    for (auto c : source)
    {
        const bool space = juce::CharacterFunctions::isWhitespace(c);
        if (!space)
            text << c;
        else if (!inSpace)
            text << ' ';
        inSpace = space;
    }
    return text;
}

/** The texts of a menu's entries, its sub-menus' entries included. */
juce::StringArray entryTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (!it.getItem().isSeparator && it.getItem().text.isNotEmpty())
            texts.add(it.getItem().text);
    return texts;
}

class ManualOfTheEditor : public editor_test::EditorTest
{
};
} // namespace

TEST(ManualText, NamesEveryHostParameterAsTheHostShowsIt)
{
    const auto text = manualText();
    Catalog catalog;
    auto effect = catalog.createEffect(Catalog::kClassId);
    ASSERT_NE(effect, nullptr);

    const auto& hostNames = Catalog::getHostParameterNames();
    ASSERT_FALSE(hostNames.isEmpty());
    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        const auto* parameter = effect->getParameter(i);
        if (!hostNames.contains(parameter->getName()))
            continue;
        EXPECT_TRUE(text.contains(parameter->getLabel()))
            << "the manual does not name \"" << parameter->getLabel() << "\" (" << parameter->getName()
            << ")";
    }
}

TEST_F(ManualOfTheEditor, NamesEveryEntryOfTheToolbarsMenus)
{
    const auto text = manualText();
    auto& toolbar = editor->getToolbar();

    // With Alt held both menus show all their entries.
    for (auto entry : entryTexts(toolbar.createBurgerMenu(true)))
    {
        // The first entry carries the version number after its fixed text.
        if (entry.startsWith("Ver. "))
            entry = "Ver.";
        EXPECT_TRUE(text.contains(entry)) << "the manual does not name the menu entry \"" << entry << "\"";
    }

    // The preset menu's own entries, up to its first separator.
    auto presetMenu = toolbar.getPresetActions().createPresetMenu(true);
    for (juce::PopupMenu::MenuItemIterator it(presetMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            break;
        EXPECT_TRUE(text.contains(item.text))
            << "the manual does not name the preset menu entry \"" << item.text << "\"";
    }
}

TEST_F(ManualOfTheEditor, NamesEveryPreferenceOfThePreferencesPanel)
{
    const auto text = manualText();
    const auto& panel = *editor->getPreferencesRows().panel;
    int named = 0;
    for (auto* child : panel.getChildren())
    {
        juce::String name;
        if (auto* box = dynamic_cast<juce::ToggleButton*>(child))
            name = box->getButtonText();
        else if (auto* caption = dynamic_cast<juce::Label*>(child))
            name = caption->getText().trimCharactersAtEnd(":");
        if (name.isEmpty())
            continue;
        ++named;
        EXPECT_TRUE(text.contains(name)) << "the manual does not name the preference \"" << name << "\"";
    }
    EXPECT_GT(named, 0) << "the panel shows no named preference";
}

TEST_F(ManualOfTheEditor, TheMenusManualIsTheTypesetFileInTheInstallationFolder)
{
    const auto manual = editor->getOptions().manualFile;
    const auto installation = vj::PluginResources::getInstance()->getInstallationFolder();
    EXPECT_EQ(manual.getParentDirectory(), installation);

    // Laid out as the installation does it, the file the menu opens is the typeset manual.
    const juce::File built(VANTOR_USER_MANUAL);
    ASSERT_TRUE(built.copyFileTo(installation.getChildFile(built.getFileName())));
    EXPECT_TRUE(manual.existsAsFile()) << manual.getFullPathName();
    EXPECT_TRUE(manual.hasIdenticalContentTo(built));
    EXPECT_TRUE(installation.getChildFile(built.getFileName()).deleteFile());
}
