// Tesseract reading printed Thai and English in this process.
#include <gtest/gtest.h>

#include "image/dibgraphic.h"
#include "ocr/ocrengine.h"
#include "tests/support/textimage.h"

namespace {

TOcrEngine &Engine()
{
    static TOcrEngine engine; // loading the models takes a second: once per program
    return engine;
}

// Tesseract's Thai "words" are character clusters (it cannot see where a
// Thai word ends), so a word is looked for in the words read one after another.
bool HasWord(const TOcrResult &r, const QString &word)
{
    QString all;
    for (const TOcrWord &w : r.Words)
        all += w.Text;
    return all.contains(word);
}

TEST(OcrEngine, ReadsThaiAndEnglishWithBoxesInsideThePage)
{
    // One 1-bit and one grey page: what scanners give and what Borvane stores.
    QImage grey = RenderTextImage({QStringLiteral("ประชุม กรุงเทพ Invoice 2024")}, 1500);
    for (QImage source : {grey, grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)}) {
        TDibGraphic page;
        page.Assign(source);
        TOcrResult r = Engine().Read(page);
        EXPECT_TRUE(r.Text.contains(QStringLiteral("Invoice"))) << r.Text.toStdString();
        EXPECT_TRUE(HasWord(r, QStringLiteral("ประชุม"))) << r.Text.toStdString();
        EXPECT_TRUE(HasWord(r, QStringLiteral("2024"))) << r.Text.toStdString();
        EXPECT_EQ(r.Languages, QStringLiteral("tha+eng"));
        EXPECT_TRUE(r.Engine.startsWith(QStringLiteral("tesseract 5")));
        ASSERT_GE(r.Words.size(), 3u);
        int lastLeft = -1;
        for (const TOcrWord &w : r.Words) {
            EXPECT_TRUE(QRect(0, 0, page.Width(), page.Height()).contains(w.Box)) << w.Text.toStdString();
            EXPECT_GT(w.Box.width(), 0);
            EXPECT_GE(w.Confidence, 0.f);
            EXPECT_LE(w.Confidence, 100.f);
            EXPECT_GT(w.Box.left(), lastLeft) << "one line is read left to right";
            lastLeft = w.Box.left();
        }
    }
}

TEST(OcrEngine, BlankPageHasNoWords)
{
    TDibGraphic page;
    page.NewImage(300, 200, ifGray256, nullptr, 300, 300);
    std::memset(page.Bits(), 0xFF, page.ImageSize());
    TOcrResult r = Engine().Read(page);
    EXPECT_TRUE(r.Words.empty());
    EXPECT_TRUE(r.Text.trimmed().isEmpty());
}

TEST(OcrEngine, StopFlagEndsReadingWithCancelled)
{
    TDibGraphic page;
    page.Assign(RenderTextImage({QStringLiteral("ประชุม กรุงเทพ Invoice 2024")}, 1500));
    std::atomic<bool> stop{true};
    EXPECT_THROW(Engine().Read(page, &stop), EOcrCancelled);
    // The engine is still good for the next page.
    std::atomic<bool> go{false};
    EXPECT_TRUE(HasWord(Engine().Read(page, &go), QStringLiteral("Invoice")));
}

TEST(OcrEngine, MissingLanguageDataIsReported)
{
    EXPECT_THROW(TOcrEngine(QStringLiteral("xxx")), EOcrError);
}

} // namespace
