// Draws the user manual's figures from the product itself:
//
//   vantor_manual_figures <output-folder>
//
// editor.pdf             the editor as it opens (Rev. VU, left/right), each control marked by the
//                        number of the manual's key
// editor-mid-side.pdf    the same editor in mid/side mode
// static-curves.pic      output level against input level of the three revisions, measured through
//                        the plug-in at three settings of Threshold and Compression, as pic source
// figures.tmac           the figures' aspect ratios and the curves' settings, for the manual
//
// The pictures are one-page PDF files that groff's PDF device embeds. The data folders live below
// the output folder, laid out as the installer lays them out.

#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/Editor.h"
#include "tools/productrun/ProductRun.h"

#include <array>
#include <iostream>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kHostBlockSize = 480;
constexpr float kPictureScale = 1.5f;

//==============================================================================
/** Writes the image as a one-page PDF: one Flate-compressed RGB image filling a page of its size
    in pixels. Every object starts on a line of its own and every stream states its length, as
    groff's PDF device reads an included file line by line. */
bool writeImagePdf(const juce::Image& image, const juce::File& file)
{
    const int w = image.getWidth(), h = image.getHeight();
    juce::MemoryOutputStream pixels;
    {
        juce::GZIPCompressorOutputStream zlib(pixels, 9);
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
        juce::HeapBlock<juce::uint8> row((size_t)w * 3);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const auto c = juce::Colours::white.overlaidWith(data.getPixelColour(x, y));
                row[(size_t)x * 3] = c.getRed();
                row[(size_t)x * 3 + 1] = c.getGreen();
                row[(size_t)x * 3 + 2] = c.getBlue();
            }
            zlib.write(row, (size_t)w * 3);
        }
    }
    const juce::String contents = "q " + juce::String(w) + " 0 0 " + juce::String(h) + " 0 0 cm /Im0 Do Q\n";

    juce::MemoryOutputStream pdf;
    std::vector<juce::int64> offsets;
    const auto beginObject = [&]
    {
        offsets.push_back((juce::int64)pdf.getPosition());
        pdf << juce::String((int)offsets.size()) << " 0 obj\n";
    };
    pdf << "%PDF-1.4\n";
    beginObject();
    pdf << "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    beginObject();
    pdf << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    beginObject();
    pdf << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << juce::String(w) << " " << juce::String(h)
        << "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n";
    beginObject();
    pdf << "<< /Type /XObject /Subtype /Image /Width " << juce::String(w) << " /Height " << juce::String(h)
        << " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
        << juce::String((juce::int64)pixels.getDataSize()) << " >>\nstream\n";
    pdf.write(pixels.getData(), pixels.getDataSize());
    pdf << "\nendstream\nendobj\n";
    beginObject();
    pdf << "<< /Length " << juce::String(contents.length()) << " >>\nstream\n"
        << contents << "endstream\nendobj\n";
    const auto xref = pdf.getPosition();
    pdf << "xref\n0 " << juce::String((int)offsets.size() + 1) << "\n0000000000 65535 f \n";
    for (const auto offset : offsets)
        pdf << juce::String(offset).paddedLeft('0', 10) << " 00000 n \n";
    pdf << "trailer\n<< /Size " << juce::String((int)offsets.size() + 1) << " /Root 1 0 R >>\nstartxref\n"
        << juce::String((juce::int64)xref) << "\n%%EOF\n";

    file.deleteFile();
    return file.replaceWithData(pdf.getData(), pdf.getDataSize());
}

//==============================================================================
/** Numbered markers over the editor's picture: each key entry's number beside its control. */
struct KeyEntry
{
    juce::Component* control;
    juce::Point<int> offset; // of the marker's centre from the control's centre, in editor pixels
};

std::vector<KeyEntry> editorKey(Editor& editor)
{
    auto& toolbar = editor.getToolbar();
    const auto named = [&](const juce::String& name) -> juce::Component*
    {
        for (auto* child : toolbar.getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    };
    auto& strip = editor.getStrip(Editor::vuPanel, false);
    const auto& master = editor.getMasterSection();
    return {
        {named("powerSwitch"), {0, 22}},
        {named("loadPreviousPresetButton"), {15, 22}},
        {named("openMenuButton"), {0, 22}},
        {named("saveButton"), {0, 30}},
        {named("aButton"), {31, 22}},
        {named("undoButton"), {15, 22}},
        {named("burger menu"), {0, 22}},
        {strip.threshold.knob.get(), {-28, -12}},
        {strip.compression.knob.get(), {-50, -40}},
        {strip.outGain.knob.get(), {-38, -22}},
        {strip.meters[0].sprite.get(), {-132, -30}},
        {strip.vuMeterModeButtons[0].button.get(), {-132, 0}},
        {master.revisionButtons[0].button.get(), {-34, 0}},
        {master.inLevel.knob.get(), {-46, -30}},
        {master.midSideSwitch.button.get(), {28, -18}},
        {master.harmonics.knob.get(), {-30, -10}},
        {master.lfSens.knob.get(), {-30, -8}},
        {master.parallel.knob.get(), {-46, -30}},
        {master.outLevel.knob.get(), {-46, -30}},
    };
}

void drawKey(juce::Image& picture, Editor& editor, const std::vector<KeyEntry>& key)
{
    juce::Graphics g(picture);
    g.addTransform(juce::AffineTransform::scale(kPictureScale));
    const float radius = 8.0f;
    g.setFont(TavisFonts::getFont("Myriad Pro Semibold", 12.0f));
    for (size_t i = 0; i < key.size(); ++i)
    {
        const auto control = editor.getLocalArea(key[i].control, key[i].control->getLocalBounds());
        const auto centre = (control.getCentre() + key[i].offset).toFloat();
        const auto circle = juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre);
        g.setColour(juce::Colour(TavisPalette::accent));
        g.fillEllipse(circle);
        g.setColour(juce::Colours::white);
        g.drawEllipse(circle, 1.2f);
        g.drawText(juce::String((int)i + 1), circle, juce::Justification::centred, false);
    }
}

//==============================================================================
/** Steady output level (dB RMS) of a 1 kHz sine at the input level (dB RMS) after the compressor
    has settled. */
float steadyOutputDb(juce::AudioProcessor& processor, float inputDb)
{
    const float peak = juce::Decibels::decibelsToGain(inputDb) * juce::MathConstants<float>::sqrt2;
    juce::AudioBuffer<float> buffer(2, kHostBlockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    double sum = 0.0;
    int measured = 0;
    const int blocks = (int)(1.5 * kSampleRate) / kHostBlockSize;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < kHostBlockSize; ++i)
        {
            const float sample = peak * (float)std::sin(phase);
            phase += juce::MathConstants<double>::twoPi * 1000.0 / kSampleRate;
            buffer.setSample(0, i, sample);
            buffer.setSample(1, i, sample);
        }
        processor.processBlock(buffer, midi);
        if (block >= blocks - (int)(0.25 * kSampleRate) / kHostBlockSize)
        {
            for (int i = 0; i < kHostBlockSize; ++i)
                sum += (double)buffer.getSample(0, i) * buffer.getSample(0, i);
            measured += kHostBlockSize;
        }
    }
    return juce::Decibels::gainToDecibels((float)std::sqrt(sum / measured), -120.0f);
}

struct Setting
{
    const char* name;
    float threshold, compression; // normalised
};

/** The curves' settings: the catalogue's defaults, a deeper and a gentler one. */
std::array<Setting, 3> curveSettings(const Core& core)
{
    return {{{"default", core.getParameterDefaultNormalised({0, "threshold"}),
              core.getParameterDefaultNormalised({0, "compression"})},
             {"deep", 0.5f, 0.8f},
             {"gentle", 0.85f, 0.25f}}};
}

constexpr float kLowestDb = -50.0f, kHighestDb = 0.0f, kStepDb = 2.5f;

/** pic source (without .PS and .PE) of three plots side by side, one per revision, each with a
    curve per setting, and a legend below that names the settings through the strings of
    figures.tmac. A comment line ("# curve <revision> <setting>") precedes each curve. */
juce::String staticCurvesPic(Core& core, juce::AudioProcessor& processor,
                             const std::array<Setting, 3>& settings)
{
    const char* const revisions[] = {"Rev. VU", "Rev. XT", "Rev. A"};
    // Told apart by colour and weight, as the segments are too short to show a dash pattern.
    const char* const styles[] = {" thickness 1.6", " outlined \"curve-deep\" thickness 1",
                                  " outlined \"curve-gentle\" thickness 1"};
    const char* const legend[] = {"\\*[curve-default] (default)", "\\*[curve-deep]", "\\*[curve-gentle]"};
    const double size = 1.85, gap = 0.35; // inches
    const auto x = [&](int panel, float db)
    { return panel * (size + gap) + (db - kLowestDb) / (kHighestDb - kLowestDb) * size; };
    const auto y = [&](float db)
    { return (juce::jlimit(kLowestDb, kHighestDb, db) - kLowestDb) / (kHighestDb - kLowestDb) * size; };
    const auto point = [](double px, double py)
    { return "(" + juce::String(px, 3) + ", " + juce::String(py, 3) + ")"; };
    const auto text = [](const juce::String& t, int pointSize)
    { return "\"\\s" + juce::String(pointSize) + t + "\\s0\""; };
    // Tick values with the text's minus sign, not a hyphen.
    const auto tick = [](float db) { return juce::String((int)db).replace("-", "\\-"); };

    juce::String pic;
    for (int panel = 0; panel < 3; ++panel)
    {
        core.setParameterValue({0, "revision"}, (float)panel, true, nullptr);
        const double left = x(panel, kLowestDb);
        pic << "box wid " << size << " ht " << size << " with .sw at " << point(left, 0) << "\n";
        pic << text("\\f[HB]" + juce::String(revisions[panel]) + "\\fP", 9) << " at "
            << point(left + size / 2, size + 0.13) << "\n";
        pic << text("Output (dB)", 7) << " ljust at " << point(left - 0.22, size + 0.13) << "\n";
        pic << text("Input level (dB RMS)", 7) << " at " << point(left + size / 2, -0.27) << "\n";
        for (float db = kLowestDb; db <= kHighestDb; db += 10.0f)
        {
            pic << "line from " << point(x(panel, db), 0) << " to " << point(x(panel, db), 0.05) << "\n";
            pic << text(tick(db), 7) << " at " << point(x(panel, db), -0.1) << "\n";
            pic << "line from " << point(left, y(db)) << " to " << point(left + 0.05, y(db)) << "\n";
            if (db > kLowestDb)
                pic << text(tick(db), 7) << " rjust at " << point(left - 0.03, y(db)) << "\n";
        }
        pic << "line dotted 0.02 from " << point(left, 0) << " to " << point(x(panel, kHighestDb), size)
            << "\n";
        for (size_t s = 0; s < settings.size(); ++s)
        {
            core.setParameterNormalised({0, "threshold"}, settings[s].threshold, true);
            core.setParameterNormalised({0, "compression"}, settings[s].compression, true);
            pic << "# curve " << revisions[panel] << " " << settings[s].name << "\n";
            pic << "line" << styles[s];
            bool first = true;
            for (float db = kLowestDb; db <= kHighestDb + 0.01f; db += kStepDb)
            {
                pic << (first ? " from " : " to ") << point(x(panel, db), y(steadyOutputDb(processor, db)));
                first = false;
            }
            pic << "\n";
        }
    }
    for (size_t s = 0; s < settings.size(); ++s)
    {
        const double left = 0.0, row = -0.48 - 0.14 * (double)s;
        pic << "line" << styles[s] << " from " << point(left, row) << " to " << point(left + 0.35, row)
            << "\n";
        pic << text(legend[s], 7) << " ljust at " << point(left + 0.42, row) << "\n";
    }
    return pic;
}

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    if (argc != 2)
    {
        std::cerr << "usage: vantor_manual_figures <output-folder>\n";
        return 2;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    ProductRun run;
    if (!run.start(output, kSampleRate, kHostBlockSize))
        return 1;
    auto& processor = run.processor;
    auto* const core = run.core;
    auto* const editor = run.editor;

    // The editor as it opens, with its key, and in mid/side mode.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    auto opened = editor->createComponentSnapshot(editor->getLocalBounds(), true, kPictureScale);
    const auto key = editorKey(*editor);
    for (const auto& entry : key)
        if (entry.control == nullptr)
        {
            std::cerr << "a control of the key is missing\n";
            return 1;
        }
    drawKey(opened, *editor, key);
    core->setParameterValue({0, "mid_side_mode"}, 1.0f, true, nullptr);
    core->setStateDirty(false, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    const auto midSide = editor->createComponentSnapshot(editor->getLocalBounds(), true, kPictureScale);
    core->setParameterValue({0, "mid_side_mode"}, 0.0f, true, nullptr);
    run.content.reset();

    const auto settings = curveSettings(*core);
    const auto pic = staticCurvesPic(*core, *processor, settings);

    juce::String tmac;
    tmac << ".\\\" Written by vantor_manual_figures.\n";
    tmac << ".nr editor-aspect " << juce::String(opened.getHeight() * 1000 / opened.getWidth()) << "\n";
    tmac << ".nr editor-mid-side-aspect " << juce::String(midSide.getHeight() * 1000 / midSide.getWidth())
         << "\n";
    tmac << ".nr editor-key-entries " << juce::String((int)key.size()) << "\n";
    tmac << ".defcolor curve-deep rgb 0.80f 0.22f 0.16f\n";
    tmac << ".defcolor curve-gentle rgb 0.20f 0.40f 0.75f\n";
    for (const auto& setting : settings)
    {
        core->setParameterNormalised({0, "threshold"}, setting.threshold, true);
        core->setParameterNormalised({0, "compression"}, setting.compression, true);
        tmac << ".ds curve-" << setting.name << " Threshold "
             << core->getParameterValueText({0, "threshold"}, true) << ", Compression "
             << core->getParameterValueText({0, "compression"}, true) << "\n";
    }

    if (!writeImagePdf(opened, output.getChildFile("editor.pdf")) ||
        !writeImagePdf(midSide, output.getChildFile("editor-mid-side.pdf")) ||
        !output.getChildFile("static-curves.pic").replaceWithText(pic, false, false, "\n") ||
        !output.getChildFile("figures.tmac").replaceWithText(tmac, false, false, "\n"))
    {
        std::cerr << "cannot write the figures into " << output.getFullPathName() << "\n";
        return 1;
    }
    processor->releaseResources();
    processor.reset();
    output.getChildFile("data-root").deleteRecursively();
    return 0;
}
