// Opening files by extension and registering the formats: the one way the
// program, the page viewer and the tools do both.
#include "formats/fileload.h"
#include "formats/formats.h"
#include "image/registry.h"
#include "tests/support/throws.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Every test starts with all formats registered and a fresh temporary directory. TearDown restores
// the memory limit saved at construction and empties the registry, so limit changes and
// registrations do not reach other tests.
class FileLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unregistering first gives the same registration order whatever earlier tests left
        // behind.
        UnregisterFormats();
        RegisterAllFormats();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        SetImageMemoryLimit(savedLimit_);
        UnregisterFormats();
    }
    QString Path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    // This member is initialised when the fixture is built, before any test body can change the
    // limit.
    const size_t savedLimit_ = ImageMemoryLimit();
};

// A PPM written by Qt: "PPM" has no class here, so Qt's readers read it.
QString WritePpm(const QString &path, int width, int height)
{
    // A red corner pixel on a green fill lets tests check both the colour and the orientation of
    // what is read.
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(qRgb(10, 200, 30));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    // A failed save adds a test failure but still returns the path.
    EXPECT_TRUE(picture.save(path, "PPM"));
    return path;
}

} // namespace

TEST_F(FileLoad, RegisteringAgainAddsNothingAndKeepsTheOrder)
{
    const QString once = GraphicFilter();
    // Registering the viewer set and then everything again must leave the filter text and its
    // order unchanged.
    RegisterViewerFormats();
    RegisterAllFormats();
    EXPECT_EQ(GraphicFilter(), once);
    EXPECT_EQ(once.section(QStringLiteral(";;"), 0, 0),
              QStringLiteral("All images (*.tif *.tiff *.jpg *.jpeg *.pcx *.pcc *.dcx *.tga *.vst *.afi *.png *.bmp "
                             "*.ico *.wmf *.emf)"));
}

TEST_F(FileLoad, TheViewerAddsItsFormatsAfterTheStartUpOnes)
{
    // From an empty registry, the viewer registration alone must give the start-up BMP class as
    // well as its own icon and metafile classes.
    UnregisterFormats();
    RegisterViewerFormats();
    EXPECT_EQ(GraphicClassForFile(QStringLiteral("a.bmp"))->Name, std::string("TBitmapGraphic"));
    EXPECT_EQ(GraphicClassForFile(QStringLiteral("a.ico"))->Name, std::string("TIconGraphic"));
    EXPECT_EQ(GraphicClassForFile(QStringLiteral("a.emf"))->Name, std::string("TMetaFileGraphic"));
    // A second viewer registration must not list the BMP entry twice.
    RegisterViewerFormats();
    EXPECT_EQ(GraphicFilter().count(QStringLiteral("Bitmap file")), 1);
}

TEST_F(FileLoad, ARegisteredExtensionIsReadByItsClass)
{
    const QString file = QStringLiteral(BORVANE_TEST_DATA "/bmp/nb_win_4.bmp");
    EXPECT_EQ(GraphicFileImageCount(file), 1);
    // Image index 1 loads the first image of the file.
    const std::unique_ptr<TDibGraphic> g = LoadGraphicFile(file, 1);
    EXPECT_STREQ(g->ClassName(), "TBitmapGraphic");
    EXPECT_EQ(g->Width(), 13);
    EXPECT_EQ(g->Height(), 7);
    EXPECT_EQ(g->ImageFormat(), ifColor16);
}

TEST_F(FileLoad, AnUnregisteredExtensionIsReadByQt)
{
    const QString file = WritePpm(Path("page.ppm"), 40, 30);
    EXPECT_EQ(GraphicFileImageCount(file), 1);
    // Index 0 is passed here and index 1 elsewhere, and both load the single picture; a file read
    // by Qt comes back as a plain TDibGraphic.
    const std::unique_ptr<TDibGraphic> g = LoadGraphicFile(file, 0);
    EXPECT_STREQ(g->ClassName(), "TDibGraphic");
    EXPECT_EQ(g->ImageFormat(), ifRgb24);
    EXPECT_EQ(g->Width(), 40);
    EXPECT_EQ(g->Height(), 30);
    // The red pixel at (0, 0) shows that rows are not flipped and channels are not swapped.
    EXPECT_EQ(g->GetPixelRgb(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(g->GetPixelRgb(39, 29), Rgb(10, 200, 30));
}

TEST_F(FileLoad, QtsReadersAreHeldToTheImageMemoryLimit)
{
    // 2000 x 2000 decodes to 16 MB in Qt's 32-bit layout: beyond a 4 MB limit.
    const QString file = WritePpm(Path("big.ppm"), 2000, 2000);
    SetImageMemoryLimit(size_t(4) << 20);
    // The error message must start with the file path followed by ": ".
    EXPECT_TRUE(ThrowsWhere<EInvalidGraphic>(
        [&] { LoadGraphicFile(file, 1); }, "naming the file first",
        [&](const std::string &what) { return QString::fromStdString(what).startsWith(file + QStringLiteral(": ")); }))
        << "a picture beyond the limit was read";
    // At 64 MB the same file loads, so the refusal came from the limit alone.
    SetImageMemoryLimit(size_t(64) << 20);
    EXPECT_EQ(LoadGraphicFile(file, 1)->Width(), 2000);
}

TEST_F(FileLoad, WhatQtCannotReadIsRefusedWithTheFileName)
{
    const QString file = Path("broken.ppm");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A valid P6 magic followed by text that is not a header.
        f.write("P6\n not a picture");
    }
    EXPECT_TRUE(ThrowsWhere<EInvalidGraphic>(
        [&] { LoadGraphicFile(file, 1); }, "naming the file first",
        [&](const std::string &what) { return QString::fromStdString(what).startsWith(file + QStringLiteral(": ")); }))
        << "a broken file was read";
}
