// A page on its way from its row to the screen: it is read from the row's
// bytes in memory by the class registered for "temp.BMP", while the same
// bytes are written to that file on a thread of their own. What is shown
// must be exactly what reading the file gives, for every kind of BMP a row
// may hold, and the file must hold the row's bytes.
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <random>
#include <unistd.h>

#include "formats/fileload.h"
#include "tests/support/randomimage.h"
#include "tests/support/sameimage.h"
#include "tests/viewer/viewertest.h"

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray BmpBytes(const TDibGraphic &page)
{
    TMemoryStream bmp;
    WriteBmp(page, bmp);
    return QByteArray(reinterpret_cast<const char *>(bmp.Memory()), qsizetype(bmp.Size()));
}

class ViewerPagesTest : public ViewerTest {
protected:
    void StoreBytes(const QByteArray &bytes)
    {
        dm->ImageFileTable.Append();
        dm->ImageFileTableIMAGES->SetAsBytes(bytes);
        dm->ImageFileTable.Post();
    }
    // The bytes written to a file of their own named *.BMP and read by the
    // class registered for it: how pages were shown before they were read
    // from memory.
    std::unique_ptr<TDibGraphic> ReadAsFile(const QByteArray &bytes)
    {
        const QString path = folder.Path() + QStringLiteral("as-file.BMP");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        return LoadGraphicFile(path, 1);
    }
};

// Pages of the six formats at widths that leave row padding (with garbage
// in it, as files bring), and BMP files other programs wrote (RLE8, OS/2,
// V5 headers with 24 and 32 bits, read by our reader of platform bitmaps
// after the codec frame refuses them), walked with Next and back with Prior:
// every page shown equals its bytes read as a file, and a page the viewer
// stored itself shows its pixels' colours unchanged. Large and small pages
// follow each other, so bytes left over from a bigger page would show.
TEST_F(ViewerPagesTest, EveryKindOfStoredBmpShowsAsItsFileReads)
{
    std::mt19937 rng(29);
    std::vector<QByteArray> rows;
    std::vector<TDibGraphic> originals(std::size(kAllFormats));
    for (size_t i = 0; i < std::size(kAllFormats); ++i) {
        const int width = i % 2 ? 301 + int(i) : 37 + int(i);
        RandomImage(originals[i], width, 97 - 11 * int(i), kAllFormats[i], rng);
        rows.push_back(BmpBytes(originals[i]));
    }
    for (const char *name : {"im_bmp3_8_rle.bmp", "nb_os2_4.bmp", "im_v5_32.bmp", "nb_win_1.bmp", "im_v5_24.bmp"})
        rows.push_back(FileBytes(QStringLiteral(BORVANE_TEST_DATA "/bmp/") + QString::fromLatin1(name)));
    for (const QByteArray &row : rows)
        StoreBytes(row);
    dm->ImageFileTable.First();

    TViewForm &v = Open();
    auto check = [&](size_t i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameImage(*ReadAsFile(rows[i]), Shown()));
        if (i < originals.size()) {
            ASSERT_EQ(Shown().Width(), originals[i].Width());
            ASSERT_EQ(Shown().Height(), originals[i].Height());
            for (int y = 0; y < Shown().Height(); ++y)
                for (int x = 0; x < Shown().Width(); ++x)
                    ASSERT_EQ(Shown().GetPixelRgb(x, y), originals[i].GetPixelRgb(x, y)) << x << "," << y;
        }
        Idle(); // the page is on screen: its file is complete
        EXPECT_EQ(FileBytes(TempBmp()), rows[i]);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            v.wwDBNavigator1->BtnClick(nbNext);
        check(i);
    }
    for (size_t i = rows.size() - 1; i-- > 0;) {
        v.wwDBNavigator1->BtnClick(nbPrior);
        check(i);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// A row that does not hold a BMP file (a PNG stored by some other program)
// is refused by the BMP class as its file would be: the reader's error in
// the error box, and the view keeps the page it showed.
TEST_F(ViewerPagesTest, RowThatIsNoBmpIsRefusedAsItsFileWouldBe)
{
    AddPage(4);
    const QByteArray png = FileBytes(QStringLiteral(BORVANE_TEST_DATA "/png/rgb8.png"));
    StoreBytes(png);
    dm->ImageFileTable.First();
    TViewForm &v = Open();
    ASSERT_EQ(PageMark(Shown()), 4);

    std::string fileError;
    try {
        ReadAsFile(png);
    } catch (const std::exception &e) {
        fileError = e.what();
    }
    ASSERT_FALSE(fileError.empty()) << "the PNG bytes were read as a BMP file";

    v.wwDBNavigator1->BtnClick(nbNext);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, mtError);
    EXPECT_EQ(boxes.boxes[0].text, QString::fromStdString(fileError));
    EXPECT_EQ(PageMark(Shown()), 4);
    v.FinishTempFile();
    EXPECT_EQ(FileBytes(TempBmp()), png);
}

// The file is written over in place: a smaller page after a bigger one
// leaves exactly the smaller page's bytes in it, and a file already lying
// there when the viewer opens is replaced, not added to.
TEST_F(ViewerPagesTest, TempFileHoldsExactlyTheShownRow)
{
    {
        QFile stale(TempBmp());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(300000, 'x'));
    }
    AddPage(2, 400, 300);
    AddPage(3, 20, 10);
    dm->ImageFileTable.First();
    TViewForm &v = Open();
    v.FinishTempFile();
    const QByteArray first = dm->ImageFileTableIMAGES->AsBytes();
    EXPECT_EQ(FileBytes(TempBmp()), first);
    v.wwDBNavigator1->BtnClick(nbNext);
    v.FinishTempFile();
    EXPECT_EQ(FileBytes(TempBmp()), dm->ImageFileTableIMAGES->AsBytes());
    EXPECT_LT(QFile(TempBmp()).size(), first.size());
    EXPECT_EQ(PageMark(Shown()), 3);
}

// Where the file cannot be made the page is not shown, as before; where
// writing it fails after the page was shown (a full disk: here the file is
// a link to /dev/full), the page stays on screen and the failure is said
// once the viewer is idle, with the file's name and the system's reason.
TEST_F(ViewerPagesTest, TempFileFailuresAreSaid)
{
    AddPage(6);
    {
        ASSERT_TRUE(QDir().mkdir(TempBmp())); // a folder where the file goes
        Open();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].type, mtError);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("temp.BMP"))) << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(Shown().Empty());
        viewer.reset();
        ASSERT_TRUE(QDir().rmdir(TempBmp()));
    }
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), TempBmp()));
    boxes.boxes.clear();
    Open();
    EXPECT_EQ(PageMark(Shown()), 6);
    EXPECT_TRUE(boxes.boxes.empty());
    Idle();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].type, mtError);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("temp.BMP"))) << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromUtf8(std::strerror(ENOSPC))))
        << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(PageMark(Shown()), 6);
    Idle(); // said once
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

} // namespace
