// Draws the product's artwork, packs it into the registered asset boxes and the enciphered
// main archive, and writes the C++ table of their registrations.
//
//   vantor_assetgen <asset-dir> <generated-dir> <regular.ttf> <semibold.ttf> <bold.ttf> <hand.otf>
//
// Everything it writes is reproducible: entries in a fixed order with a fixed time stamp, so
// the same sources always give the same bytes and digests.

#include "Artwork.h"
#include "Layout.h"

#include "vj/gui/box/BoxCipher.h"
#include "vj/gui/box/TypefaceFiles.h"

#include <juce_cryptography/juce_cryptography.h>

#include <functional>
#include <iostream>

namespace
{
using namespace assetgen;

struct Entry
{
    juce::String name;
    juce::MemoryBlock data;
    bool compress = false;
};

struct BoxSpec
{
    juce::String folder; // empty for the box at the top level
    std::vector<Entry> entries;
    std::vector<NamedImage> images; // kept for the contact sheet
};

juce::MemoryBlock pngData(const vj::ScaledImage& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image.getImage(), out);
    return out.getMemoryBlock();
}

void addImages(BoxSpec& box, std::vector<NamedImage> images, bool encipher = false)
{
    for (auto& named : images)
    {
        auto data = pngData(named.image);
        auto name = named.name + "@" + juce::String(kScale) + "x.png";
        if (encipher)
        {
            vj::box::applyCipher(data.getData(), data.getSize());
            name << ".rc4";
        }
        box.entries.push_back({name, std::move(data), false});
        box.images.push_back(std::move(named));
    }
}

juce::MemoryBlock typefaceData(juce::Typeface& source, const juce::String& name, int styleFlags)
{
    auto typeface = vj::copyGlyphs(source, name, styleFlags, vj::getLatin1GlyphRanges());
    juce::MemoryOutputStream out;
    typeface->writeToStream(out);
    return out.getMemoryBlock();
}

juce::MemoryBlock zipData(const std::vector<Entry>& entries)
{
    // A fixed local time: the ZIP header stores the broken-down fields, so every time zone
    // writes the same bytes.
    const juce::Time stamp(2024, 0, 1, 12, 0, 0, 0, true);
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        builder.addEntry(new juce::MemoryInputStream(e.data, true), e.compress ? 9 : 0, e.name, stamp);
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

juce::String identifierFor(const juce::String& folder)
{
    return folder.isEmpty() ? juce::String("backgrounds") : folder.replaceCharacter('/', '_');
}

bool writeText(const juce::File& file, const juce::String& content)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithText(content, false, false, "\n");
}

struct Written
{
    juce::String folder, path, md5;
    int size = 0;
};

std::vector<BoxSpec> buildBoxes(const Fonts& fonts, juce::Typeface& regular, juce::Typeface& bold,
                                juce::Typeface& hand)
{
    using namespace layout;
    std::vector<BoxSpec> boxes;
    boxes.reserve(64);
    auto box = [&](const juce::String& folder) -> BoxSpec&
    {
        boxes.push_back({folder, {}, {}});
        return boxes.back();
    };

    // The frame sequences (no lettering) are drawn and encoded on worker threads, each into
    // its own box; the boxes keep their order, so the output does not depend on the timing.
    std::vector<std::function<void()>> jobs;
    auto later = [&](BoxSpec& target, std::function<std::vector<NamedImage>()> draw)
    { jobs.push_back([&target, draw] { addImages(target, draw()); }); };
    auto knob = [&](const juce::String& folder, int size, KnobStyle style)
    { later(box(folder), [=] { return drawKnobFrames(size, knobFrames, style); }); };
    auto led = [&](const juce::String& folder, int size, juce::Colour colour)
    { addImages(box(folder), drawLedFrames(size, colour)); };
    auto button = [&](const juce::String& folder, int w, int h, juce::Rectangle<float> area,
                      ButtonStyle style, const juce::String& legendText)
    { addImages(box(folder), drawSwitchImages(w, h, area, style, "on", "off", legendText, fonts)); };
    const auto whole = [](int w, int h)
    { return juce::Rectangle<float>(0.0f, 0.0f, (float)w, (float)h).reduced(2.0f); };
    const juce::Colour green(0xff52e04a), red(0xffff3b2a), amber(0xffffb020), orange(0xffff6a2a);

    addImages(box("master_button_002"), drawToggleImages(toggleWidth, toggleHeight));
    {
        auto& fontsBox = box("fonts");
        fontsBox.entries.push_back(
            {"Myriad Pro Regular.typeface", typefaceData(regular, "Myriad Pro Regular", 0)});
        fontsBox.entries.push_back(
            {"Myriad Pro Bold.typeface", typefaceData(bold, "Myriad Pro Bold", vj::typefaceBold)});
    }
    addImages(box({}),
              {{"bg_vu", drawVuPanel(fonts)},
               {"bg_a", drawAPanel(fonts)},
               {"bg_xt", drawXtPanel(fonts)},
               {"bg_master", drawMasterPanel(fonts)}},
              true);
    later(box("vu_meter_001"), [] { return drawNeedleFrames(vuMeterWidth, vuMeterHeight, needleFrames); });
    led("vu_below_led", vuLedSize, green);
    led("vu_above_led", vuLedSize, red);
    led("a_led_002", stripLedSize, amber);
    later(box("a_meter_001"), [] { return drawLevelMeterFrames(meterWidth, meterHeight, levelFrames); });
    later(box("a_meter_002"),
          [] { return drawGainReductionFrames(meterWidth, meterHeight, gainReductionFrames); });
    led("a_led_004", stripLedSize, orange);
    led("a_led_005", stripLedSize, orange);
    led("a_led_001", stripLedSize, green);
    led("a_led_003", stripLedSize, red);
    {
        auto& scribble = box("scribble");
        addImages(scribble, drawTapeImages(tapeHeight));
        scribble.entries.push_back({"Marker Felt Thin.typeface", typefaceData(hand, "Marker Felt Thin", 0)});
    }
    knob("master_knob_001", masterKnobSize, KnobStyle::master);
    knob("master_knob_002", masterKnobSize, KnobStyle::master);
    knob("master_knob_003", masterKnobSize, KnobStyle::master);
    knob("master_knob_004", masterSmallKnobSize, KnobStyle::masterSmall);
    knob("master_knob_005", masterSmallKnobSize, KnobStyle::masterSmall);
    const char* const vuModes[] = {"INPUT", "OUTPUT", "GAIN"};
    for (int i = 0; i < 3; ++i)
        button("vu_button_00" + juce::String(i + 1), vuButtonsWidth, vuButtonsHeight, vuButtonArea(i),
               ButtonStyle::vuPush, vuModes[i]);
    const char* const revisions[][2] = {{"vu", "VU"}, {"xt", "XT"}, {"a", "A"}};
    for (const auto& r : revisions)
        button(juce::String("master_button_001_splitted/") + r[0], revisionButtonWidth, revisionButtonHeight,
               whole(revisionButtonWidth, revisionButtonHeight), ButtonStyle::masterSelect, r[1]);
    button("a_button_001", stripButtonWidth, stripButtonHeight, whole(stripButtonWidth, stripButtonHeight),
           ButtonStyle::aRubber, {});
    button("a_button_002", stripButtonWidth, stripButtonHeight, whole(stripButtonWidth, stripButtonHeight),
           ButtonStyle::aRubber, {});
    knob("vu_knob_001", vuThresholdSize, KnobStyle::vuBakelite);
    knob("vu_knob_002", vuCompressionSize, KnobStyle::vuBakelite);
    knob("vu_knob_003", vuOutGainSize, KnobStyle::vuBakelite);
    knob("a_knob_001", stripThresholdSize, KnobStyle::revisionA);
    knob("a_knob_002", stripCompressionSize, KnobStyle::revisionA);
    knob("a_knob_003", stripOutGainSize, KnobStyle::revisionA);
    button("xt_button_001", stripButtonWidth, 20, whole(stripButtonWidth, 20), ButtonStyle::xtSquare, {});
    button("xt_button_002", stripButtonWidth, 20, whole(stripButtonWidth, 20), ButtonStyle::xtSquare, {});
    button("solo", soloSize, soloSize, whole(soloSize, soloSize).reduced(1.0f), ButtonStyle::solo, "S");

    juce::ThreadPool pool(6);
    for (auto& job : jobs)
        pool.addJob(job);
    while (pool.getNumJobs() > 0)
        juce::Thread::sleep(5);
    return boxes;
}

/** The image of the list under the name, renamed; the list must hold it. */
NamedImage take(const std::vector<NamedImage>& images, const juce::String& name, const juce::String& newName)
{
    for (const auto& image : images)
        if (image.name == name)
            return {newName, image.image};
    jassertfalse;
    return {newName, {}};
}

/** Boxes in the shapes the framework's box widgets know but the product's boxes do not use
    (a 61-frame knob, a push button, a switch with a disabled image, both over forms, a fader
    cap). The widget tests and the widget sheet draw from them; they are neither registered
    nor installed. */
std::vector<BoxSpec> buildWidgetFixtures(const Fonts& fonts)
{
    using namespace layout;
    std::vector<BoxSpec> boxes;
    auto box = [&](const juce::String& name, std::vector<NamedImage> images)
    {
        boxes.push_back({name, {}, {}});
        addImages(boxes.back(), std::move(images));
    };
    const auto area =
        juce::Rectangle<float>(0.0f, 0.0f, (float)stripButtonWidth, (float)stripButtonHeight).reduced(2.0f);
    const auto button = drawSwitchImages(stripButtonWidth, stripButtonHeight, area, ButtonStyle::xtSquare,
                                         "on", "off", {}, fonts);
    const auto toggle = drawToggleImages(toggleWidth, toggleHeight);

    box("knob_61", drawKnobFrames(48, 61, KnobStyle::revisionA));
    box("push_button", {take(button, "off", "released"), take(button, "mid", "pressed"),
                        take(button, "_hit_test", "_hit_test")});
    auto disabled = take(toggle, "mid", "disabled");
    disabled.image = vj::ScaledImage(disabled.image.getImage().createCopy(), disabled.image.getScale());
    disabled.image.tint(juce::Colour(0xff808080));
    box("toggle_with_disabled",
        {take(toggle, "up", "up"), take(toggle, "down", "down"), take(toggle, "mid", "mid"), disabled,
         take(toggle, "_hit_test", "_hit_test")});
    box("switch_over_forms",
        {take(button, "on", "on"), take(button, "off", "off"), take(button, "on_over", "on_over"),
         take(button, "off_over", "on-over"), take(button, "_hit_test", "_hit_test")});
    box("fader_thumb", drawFaderThumbImages(30, 50, {5.0f, 12.0f, 20.0f, 26.0f}));
    return boxes;
}

juce::MemoryBlock buildMainArchive(juce::Typeface& regular, juce::Typeface& semibold)
{
    std::vector<Entry> entries;
    entries.push_back({"fonts/Myriad Pro Regular.bin", typefaceData(regular, "Myriad Pro Regular", 0)});
    entries.push_back({"fonts/Myriad Pro Semibold.bin", typefaceData(semibold, "Myriad Pro Semibold", 0)});
    const auto svg = trashIconSvg();
    entries.push_back(
        {"vector/trash.svg", juce::MemoryBlock(svg.toRawUTF8(), svg.getNumBytesAsUTF8()), true});
    auto archive = zipData(entries);
    vj::box::applyCipher(archive.getData(), archive.getSize());
    return archive;
}

juce::String generatedHeader(const std::vector<Written>& boxes)
{
    juce::String s;
    s << "// Generated by vantor_assetgen from the product's artwork. Do not edit.\n"
         "#pragma once\n\n#include \"vj/gui/box/BoxRegistration.h\"\n\n"
         "/** The registered asset boxes of the product, in registration order, and the main archive. */\n"
         "namespace VantorAssets\n{\n";
    for (const auto& b : boxes)
        s << "namespace " << identifierFor(b.folder)
          << "\n{\nconst char* getPath();\njuce::int32 getSize();\nconst char* getMd5();\n"
             "const vj::BoxResourceRegistration& getRegistration();\n} // namespace "
          << identifierFor(b.folder) << "\n\n";
    s << "/** File name of the enciphered main archive in the installation data folder. */\n"
         "constexpr const char* mainArchiveFileName = \"box_main.bin\";\n"
         "/** Expected MD5 digest of the main archive, 32 lowercase hexadecimal characters. */\n"
         "const char* getMainArchiveDigest();\n} // namespace VantorAssets\n";
    return s;
}

juce::String generatedSource(const std::vector<Written>& boxes, const juce::String& mainDigest)
{
    juce::String s;
    s << "// Generated by vantor_assetgen from the product's artwork. Do not edit.\n"
         "#include \"VantorAssets.h\"\n\n#include \"vj/gui/box/StuffRepository.h\"\n\n#include <memory>\n\n"
         "namespace\n{\n"
         "/** Owns one registration for the life of the library and appends it to the registry. */\n"
         "struct Registrar\n{\n"
         "    explicit Registrar(const vj::BoxResourceRegistration& r) : record(new "
         "vj::BoxResourceRegistration(r))\n"
         "    {\n        vj::boxResourceRegistry().push_back(record.get());\n    }\n"
         "    std::unique_ptr<const vj::BoxResourceRegistration> record;\n};\n\n"
         "const char* const mainArchiveDigest = \""
      << mainDigest
      << "\";\nconst bool mainArchiveRegistered = (vj::registerMainArchiveDigest(mainArchiveDigest), "
         "true);\n";
    for (const auto& b : boxes)
        s << "const Registrar " << identifierFor(b.folder) << "Registrar({\"" << b.path << "\", " << b.size
          << ", 0, \"" << b.md5 << "\"});\n";
    s << "} // namespace\n\nnamespace VantorAssets\n{\n";
    for (const auto& b : boxes)
    {
        const auto id = identifierFor(b.folder);
        s << "const char* " << id << "::getPath()\n{\n    return \"" << b.path << "\";\n}\n"
          << "juce::int32 " << id << "::getSize()\n{\n    return " << b.size << ";\n}\n"
          << "const char* " << id << "::getMd5()\n{\n    return \"" << b.md5 << "\";\n}\n"
          << "const vj::BoxResourceRegistration& " << id << "::getRegistration()\n{\n    return *" << id
          << "Registrar.record;\n}\n\n";
    }
    s << "const char* getMainArchiveDigest()\n{\n    return mainArchiveDigest;\n}\n} // namespace "
         "VantorAssets\n";
    return s;
}

/** Every box's images side by side, frames thinned out to a readable number. */
juce::Image contactSheet(const std::vector<BoxSpec>& boxes, const Fonts& fonts)
{
    const int width = 1400, thumb = 64, label = 190, gap = 6, maxPerBox = 40;
    struct Row
    {
        juce::String title;
        std::vector<const NamedImage*> images;
        int height;
    };
    std::vector<Row> rows;
    int total = 10;
    for (const auto& b : boxes)
    {
        Row row{b.folder.isEmpty() ? juce::String("(top level)") : b.folder, {}, 0};
        const int step = juce::jmax(1, (int)b.images.size() / maxPerBox);
        for (size_t i = 0; i < b.images.size(); ++i)
            if ((int)i % step == 0 || !b.images[i].name.containsOnly("0123456789"))
                row.images.push_back(&b.images[i]);
        int x = label, lineHeight = thumb, height = 0;
        for (auto* img : row.images)
        {
            const auto bounds = img->image.getBounds();
            const int w =
                bounds.getWidth() > 200 ? bounds.getWidth() / 2 : juce::jmax(thumb, bounds.getWidth());
            if (x + w > width)
            {
                height += lineHeight + gap + 12;
                x = label;
                lineHeight = thumb;
            }
            lineHeight =
                juce::jmax(lineHeight, bounds.getWidth() > 200 ? bounds.getHeight() / 2 : bounds.getHeight());
            x += w + gap;
        }
        row.height = height + lineHeight + gap + 14;
        if (b.images.empty())
            row.height = 34;
        total += row.height;
        rows.push_back(std::move(row));
    }

    juce::Image sheet(juce::Image::RGB, width, total, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff5a5a5e));
    int y = 10;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        g.setColour(juce::Colours::white);
        g.setFont(fonts.sans(13.0f));
        g.drawText(juce::String((int)r + 1) + ". " + row.title, 8, y, label - 12, 16,
                   juce::Justification::left);
        g.setFont(fonts.sans(10.0f, false));
        g.drawText(juce::String((int)boxes[r].images.size()) + " images / " +
                       juce::String((int)boxes[r].entries.size()) + " entries",
                   8, y + 16, label - 12, 14, juce::Justification::left);
        int x = label, lineHeight = thumb, ly = y;
        for (auto* img : row.images)
        {
            const auto bounds = img->image.getBounds();
            const bool halve = bounds.getWidth() > 200;
            const int w = halve ? bounds.getWidth() / 2 : juce::jmax(thumb, bounds.getWidth());
            const int h = halve ? bounds.getHeight() / 2 : bounds.getHeight();
            if (x + w > width)
            {
                ly += lineHeight + gap + 12;
                x = label;
                lineHeight = thumb;
            }
            lineHeight = juce::jmax(lineHeight, h);
            g.setColour(juce::Colour(0xff404044));
            g.fillRect(x, ly, w, h);
            img->image.drawTransformed(
                g, juce::AffineTransform::scale(halve ? 0.5f : 1.0f).translated((float)x, (float)ly));
            g.setColour(juce::Colours::white.withAlpha(0.8f));
            g.setFont(fonts.sans(8.0f, false));
            g.drawText(img->name, x, ly + h, w, 11, juce::Justification::centredLeft);
            x += w + gap;
        }
        y += row.height;
    }
    return sheet;
}

const vj::ScaledImage& findImage(const std::vector<BoxSpec>& boxes, const juce::String& folder,
                                 const juce::String& name)
{
    for (const auto& b : boxes)
        if (b.folder == folder)
            for (const auto& img : b.images)
                if (img.name == name)
                    return img.image;
    return vj::ScaledImage::getEmpty();
}

/** The panels stacked as the editor shows them, with every widget drawn at its place. */
juce::Image editorPreview(const std::vector<BoxSpec>& boxes, const Fonts& fonts)
{
    using namespace layout;
    const int height = vuPanelHeight + 2 * stripPanelHeight + masterPanelHeight;
    auto preview = vj::ScaledImage::createBlank(editorWidth, height, kScale);
    auto g = preview.createGraphics();
    auto at = [&](const juce::String& folder, const juce::String& name, juce::Point<int> p, int y0)
    { findImage(boxes, folder, name).drawAt(*g, p.x, p.y + y0); };
    auto frame = [](int i) { return juce::String(i).paddedLeft('0', 3); };

    int y = 0;
    at({}, "bg_vu", {0, 0}, y);
    at("vu_knob_001", frame(30), vuThreshold, y);
    at("vu_knob_002", frame(60), vuCompression, y);
    at("vu_knob_003", frame(50), vuOutGain, y);
    at("vu_below_led", "1", vuBelowLed, y);
    at("vu_above_led", "0", vuAboveLed, y);
    at("vu_meter_001", frame(171), vuMeter, y);
    at("vu_button_001", "off", vuButtons, y);
    at("vu_button_002", "on", vuButtons, y);
    at("vu_button_003", "off", vuButtons, y);
    at("solo", "on", vuSolo, y);
    for (const auto* panel : {"bg_xt", "bg_a"})
    {
        const bool xt = juce::String(panel) == "bg_xt";
        y += y == 0 ? vuPanelHeight : stripPanelHeight;
        at({}, panel, {0, 0}, y);
        at("a_knob_001", frame(40), stripThreshold, y);
        at("a_knob_002", frame(70), stripCompression, y);
        at("a_knob_003", frame(50), stripOutGain, y);
        at("a_led_001", "0", belowLed, y);
        at("a_led_002", "1", overEasyLed, y);
        at("a_led_003", "1", aboveLed, y);
        at(xt ? "xt_button_001" : "a_button_001", "on", xt ? xtOverEasyButton : aOverEasyButton, y);
        at(xt ? "xt_button_002" : "a_button_002", "off", xt ? xtMeterModeButton : aMeterModeButton, y);
        at("a_led_004", "1", xt ? xtModeLedIn : aModeLedIn, y);
        at("a_led_005", "0", xt ? xtModeLedOut : aModeLedOut, y);
        at("a_meter_001", frame(180), xt ? xtLevelMeter : aLevelMeter, y);
        at("a_meter_002", frame(40), xt ? xtGainMeter : aGainMeter, y);
        at("solo", "off", stripSolo, y);
    }
    y += stripPanelHeight;
    at({}, "bg_master", {0, 0}, y);
    at("master_knob_001", frame(50), inLevel, y);
    at("master_knob_002", frame(100), parallel, y);
    at("master_knob_003", frame(50), outLevel, y);
    at("master_knob_004", frame(20), harmonics, y);
    at("master_knob_005", frame(70), lfSens, y);
    at("master_button_002", "down", midSide, y);
    at("master_button_001_splitted/vu", "on", revisionButtons[0], y);
    at("master_button_001_splitted/xt", "off", revisionButtons[1], y);
    at("master_button_001_splitted/a", "off", revisionButtons[2], y);

    // A scribble note as the notes draw it: start, overlapping middle pieces, end, text.
    const auto& start = findImage(boxes, "scribble", "tape_start");
    const auto& middle = findImage(boxes, "scribble", "tape_mid");
    const auto& end = findImage(boxes, "scribble", "tape_end");
    const juce::String note("Check the attack here!");
    const auto font = juce::Font(fonts.hand).withHeight(0.75f * start.getFloatBounds().getHeight());
    const int width = font.getStringWidth(note) + start.getWidth() + end.getWidth();
    const juce::Point<int> origin(560, y + 40);
    start.drawAt(*g, origin.x, origin.y);
    int x = origin.x + start.getWidth() - 1;
    for (int fill = juce::jmax(0, width - start.getWidth() + 1 - end.getWidth() + 1); fill > 0;)
    {
        const int piece = juce::jmin(fill, middle.getWidth() - 1);
        middle.drawRegion(*g, x, origin.y, piece + 1, start.getHeight(), 0, 0, piece + 1, start.getHeight());
        x += piece;
        fill -= piece;
    }
    end.drawAt(*g, x - 1, origin.y);
    g->setColour(juce::Colour(0xcc000000));
    g->setFont(font);
    g->drawText(note, origin.x, origin.y, width, start.getHeight(), juce::Justification::centred);
    return preview.getImage();
}

juce::Typeface::Ptr loadFontFile(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.isEmpty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

int fail(const juce::String& message)
{
    std::cerr << "vantor_assetgen: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 7)
        return fail("usage: vantor_assetgen <asset-dir> <generated-dir> <regular> <semibold> <bold> <hand>");

    const juce::File assetDir(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File generatedDir(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    juce::Typeface::Ptr faces[4];
    for (int i = 0; i < 4; ++i)
        if ((faces[i] = loadFontFile(juce::File(argv[3 + i]))) == nullptr)
            return fail("cannot load the font file " + juce::String(argv[3 + i]));

    const Fonts fonts{faces[0], faces[1], faces[2], faces[3]};
    const auto boxes = buildBoxes(fonts, *faces[0], *faces[2], *faces[3]);

    const auto boxDir = assetDir.getChildFile("assets_box");
    boxDir.deleteRecursively();
    std::vector<Written> written;
    for (const auto& b : boxes)
    {
        const auto data = zipData(b.entries);
        const auto md5 = juce::MD5(data).toHexString();
        const auto path = (b.folder.isEmpty() ? juce::String() : b.folder + "/") + md5 + ".box";
        const auto file = boxDir.getChildFile(path);
        file.getParentDirectory().createDirectory();
        if (!file.replaceWithData(data.getData(), data.getSize()))
            return fail("cannot write " + file.getFullPathName());
        written.push_back({b.folder, path, md5, (int)data.getSize()});
    }

    const auto fixtureDir = assetDir.getChildFile("widget_fixtures");
    fixtureDir.deleteRecursively();
    fixtureDir.createDirectory();
    for (const auto& b : buildWidgetFixtures(fonts))
    {
        const auto data = zipData(b.entries);
        const auto file = fixtureDir.getChildFile(b.folder + ".box");
        if (!file.replaceWithData(data.getData(), data.getSize()))
            return fail("cannot write " + file.getFullPathName());
    }

    const auto main = buildMainArchive(*faces[0], *faces[1]);
    const auto mainFile = assetDir.getChildFile("box_main.bin");
    if (!mainFile.replaceWithData(main.getData(), main.getSize()))
        return fail("cannot write " + mainFile.getFullPathName());

    if (!writeText(generatedDir.getChildFile("VantorAssets.h"), generatedHeader(written)) ||
        !writeText(generatedDir.getChildFile("VantorAssets.cpp"),
                   generatedSource(written, juce::MD5(main).toHexString())))
        return fail("cannot write the generated sources in " + generatedDir.getFullPathName());

    if (vj::writePngFile(contactSheet(boxes, fonts), assetDir.getChildFile("contact-sheet.png")).failed())
        return fail("cannot write the contact sheet");
    if (vj::writePngFile(editorPreview(boxes, fonts), assetDir.getChildFile("editor-preview.png")).failed())
        return fail("cannot write the editor preview");
    return 0;
}
