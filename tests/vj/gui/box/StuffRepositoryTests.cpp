/*
 * Loads archives into a repository and checks how their entries become typefaces, images, points,
 * rectangles, XML and drawables. An asset's full name is its path with a leading slash and no
 * extension, and typefaces and images also answer to the short name without their folder. The load
 * helper passes plain zip bytes, while the main archive test goes through a file with a digest and
 * enciphered content. Image results depend on a global display scale, which one test overrides for
 * each of its cases.
 */
#include "BoxTestHelpers.h"

#include "vj/gui/box/StuffRepository.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

using namespace vj::testing;

namespace
{
// The glyph has no outline, since these tests need only a typeface that loads and reports its
// name.
juce::MemoryBlock typefaceData(const juce::String& name)
{
    juce::CustomTypeface typeface;
    typeface.addGlyph('A', juce::Path(), 0.5f);
    typeface.setCharacteristics(name, 0.8f, false, false, 0);
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}

/** Runs a test body at a given display scale and restores the queried one afterwards. */
struct DisplayScale
{
    explicit DisplayScale(double scale) { vj::setDisplayScaleOverride(scale); }
    // An override of 0 returns to the queried scale. Doing this in the destructor also covers a
    // test body that is left early by a failed assertion, so the setting cannot leak into later
    // tests.
    ~DisplayScale() { vj::setDisplayScaleOverride(0.0); }
};

// The zip bytes are freed when this returns, so the repository must not need them for later
// queries.
void load(vj::StuffRepository& repository, const std::vector<ZipEntry>& entries)
{
    const auto zip = zipData(entries);
    repository.loadArchiveData(zip.getData(), zip.getSize());
}
} // namespace

TEST(StuffRepository, TypefacesAreFoundByShortAndFullName)
{
    vj::StuffRepository repository;
    load(repository, {{"fonts/A.bin", typefaceData("Alpha")}, {"fonts/readme.txt", textData("x")}});

    EXPECT_NE(repository.getTypeface("A"), nullptr);
    EXPECT_EQ(repository.getTypeface("A"), repository.getTypeface("/fonts/A"));
    // This looks for the name stored inside the font, not the name of the entry.
    EXPECT_TRUE(repository.hasTypefaceNamed("Alpha"));
    EXPECT_EQ(repository.getTypefaceNames(), juce::StringArray("/fonts/A"));
}

// An entry marked with the display scale wins, whatever the order. Failing that, a marked image is
// resized: at scale 1 a lone "@2x" of 20 pixels becomes 10, and at scale 2 an "@1x" of 10 becomes
// 20 even beside an unmarked one. An unmarked image alone keeps its 14 pixels and takes on the
// display scale.
TEST(StuffRepository, ImagesPreferTheDisplayScaleAndAreBroughtToIt)
{
    struct Case
    {
        double display;
        std::vector<const char*> entries;
        int expectedPixelWidth, expectedScale;
    };
    // Width of "k@1x" is 10, of "k@2x" 20 and of the unmarked "k" 14.
    const Case cases[] = {{2.0, {"images/k@1x.png", "images/k@2x.png"}, 20, 2},
                          {1.0, {"images/k@2x.png", "images/k@1x.png"}, 10, 1},
                          {2.0, {"images/k.png"}, 14, 2},
                          {1.0, {"images/k@2x.png"}, 10, 1},
                          {2.0, {"images/k.png", "images/k@1x.png"}, 20, 2}};
    for (const auto& c : cases)
    {
        // Set before the repository exists and destroyed after it, so loading and lookup both see
        // the same scale.
        const DisplayScale scale(c.display);
        std::vector<ZipEntry> entries;
        for (juce::String name : c.entries)
            entries.push_back({name, pngData(name.contains("@1x") ? 10 : name.contains("@2x") ? 20 : 14, 4)});
        vj::StuffRepository repository;
        load(repository, entries);

        const auto& image = repository.getImage("k");
        // Both names must lead to the same object, not to two equal copies.
        EXPECT_EQ(&image, &repository.getImage("/images/k"));
        EXPECT_EQ(image.getImage().getWidth(), c.expectedPixelWidth) << c.display << " " << c.entries[0];
        EXPECT_EQ(image.getScale(), c.expectedScale);
    }
}

// The key is the folder of the file plus the label, without the file name, so a file at the root
// gives "/panel". Text after # is dropped, spaces around labels and numbers do not matter, letters
// after a number are ignored, and missing numbers count as 0.
TEST(StuffRepository, PointsAndRectanglesFilesWithComments)
{
    vj::StuffRepository repository;
    load(repository, {{"layout/points.txt", textData("knob1: 10, 20 # the first knob\n"
                                                     "# only a comment\n"
                                                     "\n"
                                                     "  spaced  :  -3 , 7xyz\n"
                                                     "nocolon\n"
                                                     "half: 5\n")},
                      {"rectangles.txt", textData("panel: 1, 2, 3\r\nwhole:4,5,6,7 #x\n")}});

    EXPECT_EQ(repository.getPoint("/layout/knob1"), juce::Point<int>(10, 20));
    EXPECT_EQ(repository.getPoint("/layout/spaced"), juce::Point<int>(-3, 7));
    EXPECT_EQ(repository.getPoint("/layout/half"), juce::Point<int>(5, 0));
    EXPECT_EQ(repository.getPoint("/layout/"), juce::Point<int>())
        << "a line without a colon has an empty label";
    EXPECT_TRUE(repository.hasPoint("/layout/"));
    // The four are knob1, spaced, half and the empty label that comes from "nocolon".
    EXPECT_EQ(repository.getPoints().size(), 4u) << "the comment line adds nothing";
    EXPECT_EQ(repository.getRectangle("/panel"), juce::Rectangle<int>(1, 2, 3, 0));
    EXPECT_EQ(repository.getRectangle("/whole"), juce::Rectangle<int>(4, 5, 6, 7));
    EXPECT_EQ(repository.getRectangle("/absent"), juce::Rectangle<int>());
}

// An entry that cannot be decoded is not registered at all, so the presence checks are false for
// it.
TEST(StuffRepository, FoldersHiddenFilesAndBrokenEntriesAddNothing)
{
    vj::StuffRepository repository;
    load(repository,
         {{"images/", {}},
          {"images/.hidden.png", pngData(2, 2)},
          {"images/broken.png", textData("not a png")},
          {"data/bad.xml", textData("not xml at all")},
          {"data/good.xml", textData("<root a=\"1\"/>")},
          {"vector/trash.svg",
           textData(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="2" height="2"/></svg>)")},
          {"fonts/bad.bin", textData("garbage")}});

    EXPECT_FALSE(repository.hasImage("/images/.hidden"));
    EXPECT_FALSE(repository.hasImage("broken"));
    EXPECT_FALSE(repository.hasXml("/data/bad"));
    ASSERT_TRUE(repository.hasXml("/data/good"));
    EXPECT_EQ(repository.getXmlNames("/data/"), juce::StringArray("/data/good"));
    EXPECT_NE(repository.getDrawable("/vector/trash"), nullptr);
    // An SVG is XML too, so it is available under the same name both as a drawable and as XML.
    EXPECT_TRUE(repository.hasXml("/vector/trash"));
    EXPECT_FALSE(repository.hasTypeface("bad"));
}

TEST(StuffRepository, TheMainArchiveIsCheckedByDigestBeforeDeciphering)
{
    const auto plain = zipData({{"fonts/Face.bin", typefaceData("Face")}, {"images/dot.png", pngData(2, 2)}});
    const auto archive = enciphered(plain);
    // The digest is taken over the enciphered bytes, exactly as they lie in the file, so the check
    // needs no deciphering.
    const auto digest = juce::MD5(archive).toHexString();
    const auto folder = freshFolder("main");
    const auto file = writeFile(folder.getChildFile("box_main.bin"), archive);

    {
        vj::StuffRepository repository;
        EXPECT_TRUE(repository.loadArchiveFile(file, digest));
        EXPECT_NE(repository.getTypeface("Face"), nullptr);
        EXPECT_TRUE(repository.hasImage("dot"));
    }

    auto damaged = archive;
    // Flipping a single bit in the middle is enough to change the digest.
    static_cast<juce::uint8*>(damaged.getData())[damaged.getSize() / 2] ^= 1;
    const auto damagedFile = writeFile(folder.getChildFile("damaged.bin"), damaged);
    // The digest is compared as exact text, so the same value in upper case is refused, and an
    // empty one does not turn the check off.
    const std::pair<juce::File, juce::String> refused[] = {{damagedFile, digest},
                                                           {file, digest.toUpperCase()},
                                                           {folder.getChildFile("missing.bin"), digest},
                                                           {file, {}}};
    for (const auto& [candidate, expected] : refused)
    {
        vj::StuffRepository repository;
        EXPECT_FALSE(repository.loadArchiveFile(candidate, expected))
            << candidate.getFileName() << " " << expected;
        // A refused archive must leave the repository as empty as it was before.
        EXPECT_TRUE(repository.getTypefaceNames().isEmpty());
    }
}

TEST(StuffRepository, OwnedAssetsAreReplacedAndRemoved)
{
    vj::StuffRepository repository;
    repository.addFrames("knob", std::make_unique<vj::SpriteFrames>(3));
    // Adding under a name already in use replaces the set that the repository owned, so the lookup
    // now finds 5 frames and not 3.
    repository.addFrames("knob", std::make_unique<vj::SpriteFrames>(5));
    ASSERT_NE(repository.getFrames("knob"), nullptr);
    EXPECT_EQ(repository.getFrames("knob")->getNumFrames(), 5);
    repository.removeFrames("knob");
    EXPECT_FALSE(repository.hasFrames("knob"));

    repository.addLookAndFeel("dark", std::make_unique<juce::LookAndFeel_V4>());
    EXPECT_EQ(repository.getLookAndFeelNames(), juce::StringArray("dark"));
    repository.setText("greeting", "hello");
    EXPECT_EQ(repository.getText("greeting"), "hello");
    EXPECT_EQ(repository.getText("absent"), juce::String());
    repository.addImage("/images/x", vj::ScaledImage(juce::Image(juce::Image::ARGB, 2, 2, true), 1));
    // Removal accepts the short name for an image that was added under its full path.
    repository.removeImage("x");
    EXPECT_FALSE(repository.hasImage("x"));
}
