/*
 * Tests the registry that maps file extensions to graphic classes, and the nesting counter behind
 * the wait cursor. Before each test the Registry fixture empties the registry and registers one
 * class under two extensions, and it empties the registry again afterwards. Each test therefore
 * starts from the same two entries, whatever order the tests run in. The tests cover extension
 * extraction, case-insensitive lookup, first-registration-wins, the file-dialog filter string, and
 * which wait-hook calls nested waits produce.
 */
#include "image/registry.h"
#include "image/waitcursor.h"

#include <gtest/gtest.h>

#include "tests/support/throws.h"

namespace {
// Two empty graphic classes with distinct identities, so a lookup result can be told apart both by
// class pointer and by ClassName.
class TTiffLike : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TTiffLike)
};
class TBmpLike : public TDibGraphic {
    BORVANE_GRAPHIC_CLASS(TBmpLike)
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied first as well as in TearDown, so entries left by another test do not add to the
        // two registered here.
        UnregisterGraphicClasses();
        // The two extensions differ in case ("TIF" upper, "tiff" lower), so the lookup tests
        // exercise case folding in both directions.
        RegisterGraphicClass("TIF", "TIFF file", GraphicClassOf<TTiffLike>());
        RegisterGraphicClass("tiff", "TIFF file", GraphicClassOf<TTiffLike>());
    }
    void TearDown() override { UnregisterGraphicClasses(); }
};
} // namespace

// The extension keeps its dot and is taken only from the last path component. A dot inside a
// directory name, behind either separator, yields "". A name with no dot yields "", a trailing dot
// yields ".", and a leading-dot name yields the whole name.
TEST(FileExt, TakesTheLastDotAfterTheLastSeparator)
{
    const struct {
        const char *name, *ext;
    } cases[] = {{"photo.tif", ".tif"},
                 {"*.TIF", ".TIF"},
                 {"TIF", ""},
                 {"a.b.Tiff", ".Tiff"},
                 {"C:\\scans.old\\page", ""},
                 {"/home/x.y/page", ""},
                 {"C:page.bmp", ".bmp"},
                 {"C:x.", "."},
                 {"dir/.hidden", ".hidden"}};
    for (const auto &c : cases)
        EXPECT_EQ(ExtractFileExt(c.name), QString(c.ext)) << c.name;
}

TEST_F(Registry, FindsClassesByExtensionIgnoringCase)
{
    // A bare "TIF" finds the class even though ExtractFileExt("TIF") is "". A name without a dot
    // is therefore matched as an extension itself, which is also why "BMP" matches once it is
    // registered.
    for (const char *name : {"photo.tif", "*.TIF", "TIF", "scan.Tiff", "/a/b/c.TIFF"})
        EXPECT_EQ(GraphicClassForFile(name), GraphicClassOf<TTiffLike>()) << name;
    // "tif." has the extension "." and "photo.ti" matches no prefix, so neither counts as TIFF.
    for (const char *name : {"BMP", "x.bmp", "C:\\scans.old\\page", "", "tif.", "photo.ti"})
        EXPECT_EQ(GraphicClassForFile(name), nullptr) << name;

    RegisterGraphicClass("BMP", "Bitmap file", GraphicClassOf<TBmpLike>());
    EXPECT_EQ(GraphicClassForFile("BMP"), GraphicClassOf<TBmpLike>());
    // First registration wins.
    RegisterGraphicClass("BMP", "Other", GraphicClassOf<TTiffLike>());
    // The second "BMP" registration leaves the lookup on TBmpLike.
    EXPECT_EQ(GraphicClassForFile("page.bmp"), GraphicClassOf<TBmpLike>());

    // A full Windows path with a mixed-case extension still resolves, and the result is a new,
    // empty instance of the found class.
    std::unique_ptr<TDibGraphic> g = CreateGraphicForFile("C:\\x\\Page.Bmp");
    ASSERT_TRUE(g);
    EXPECT_STREQ(g->ClassName(), "TBmpLike");
    EXPECT_TRUE(g->Empty());
}

// The message embeds ExtractFileExt of the name. For "XYZ" that is "", which leaves two spaces
// between "of" and "format".
TEST_F(Registry, CreateGraphicForFileNamesTheMissingExtension)
{
    const struct {
        const char *name, *message;
    } cases[] = {{"picture.xyz", "Graphic files of .xyz format are not supported or not registered"},
                 {"XYZ", "Graphic files of  format are not supported or not registered"}};
    for (const auto &c : cases) {
        EXPECT_TRUE(Throws<EVantrelError>([&] { CreateGraphicForFile(c.name); }, c.message)) << c.name;
    }
}

// The expected filter starts with an "All images" entry listing every extension lowercased as
// "*.ext". One entry per registration follows, in registration order, joined by ";;". An empty
// registry gives an empty string.
TEST_F(Registry, FilterListsEveryRegistrationInOrderAfterAnAllEntry)
{
    RegisterGraphicClass("BMP", "Bitmap file", GraphicClassOf<TBmpLike>());
    EXPECT_EQ(GraphicFilter(), QString("All images (*.tif *.tiff *.bmp);;TIFF file (*.tif);;"
                                       "TIFF file (*.tiff);;Bitmap file (*.bmp)"));
    UnregisterGraphicClasses();
    EXPECT_EQ(GraphicFilter(), QString());
    EXPECT_EQ(GraphicClassForFile("a.tif"), nullptr);
}

// The hook fires only when the depth goes from 0 to 1 (true) or from 1 to 0 (false). EndWait at
// depth 0 changes nothing. A TWaitCursor ends its wait even when the scope is left by an
// exception.
TEST(WaitCursor, ShowsOnceForNestedWaits)
{
    std::vector<bool> calls;
    SetWaitCursorHook([&](bool busy) { calls.push_back(busy); });
    BeginWait();
    BeginWait();
    EXPECT_EQ(WaitDepth(), 2);
    EndWait();
    EXPECT_EQ(calls, std::vector<bool>{true});
    {
        // Created while the depth is already 1, so neither its start nor its end reaches the hook.
        TWaitCursor inner;
    }
    EXPECT_EQ(calls, std::vector<bool>{true});
    EndWait();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EndWait(); // unmatched: ignored
    EXPECT_EQ(WaitDepth(), 0);
    try {
        TWaitCursor wait;
        throw std::runtime_error("x");
    } catch (const std::runtime_error &) {}
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));
    // With an empty hook, later waits record nothing, which leaves calls at four entries.
    SetWaitCursorHook({});
    BeginWait();
    EndWait();
    EXPECT_EQ(calls.size(), 4u);
}
