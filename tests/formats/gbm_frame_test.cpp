/*
 * Tests the GBM codec frame: guessing a codec from a file name's extension, mapping every
 * extension a codec lists back to that codec, matching whole words in option strings, argument
 * checks in the read calls, and AheadReader reading a stream to its end. The type numbers from
 * gbm_guess_filetype index the same table that gbm_query_filetype describes, which is what the
 * second test relies on.
 */
#include "formats/gbm.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

TEST(GbmFrame, GuessesTheCodecFromTheExtension)
{
    // Type 0 is taken by bmp, rl8 and dib, type 1 by pcx and pcc, and type 2 by tga and afi, in
    // either case. Only the text after the last dot of the final path part counts, with either
    // kind of slash; other names return 4.
    const struct {
        const char *name;
        GBM_ERR rc;
        int type;
    } cases[] = {{"File.bmp", 0, 0}, {"x.RL8", 0, 0},    {"a.b.dib", 0, 0},       {"File.pcx", 0, 1},
                 {"p.PCC", 0, 1},    {"File.tga", 0, 2}, {"v.afi", 0, 2},         {"x.png", 4, -1},
                 {"bmp", 4, -1},     {"a.bm", 4, -1},    {"dir.bmp/file", 4, -1}, {"dir.bmp\\file", 4, -1}};
    for (const auto &c : cases) {
        int ft = -1;
        EXPECT_EQ(gbm_guess_filetype(c.name, &ft), c.rc) << c.name;
        // The type is compared only when the guess succeeds.
        if (c.rc == 0) {
            EXPECT_EQ(ft, c.type) << c.name;
        }
    }
    int ft;
    EXPECT_EQ(gbm_guess_filetype(nullptr, &ft), GBM_ERR_BAD_ARG);
}

TEST(GbmFrame, EveryExtensionItListsLeadsBackToItsCodec)
{
    // What the frame says of its codecs is what its extension guess and its
    // readers act on: each listed extension, in either case, picks the codec
    // that lists it.
    const int count = gbm_query_n_filetypes();
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        GBMFT ft{};
        ASSERT_EQ(gbm_query_filetype(i, &ft), GBM_ERR_OK);
        SCOPED_TRACE(ft.short_name);
        // Extensions are separated by spaces; each one is tried as listed and in lower case.
        const QStringList extensions = QString::fromLatin1(ft.extensions).split(u' ', Qt::SkipEmptyParts);
        EXPECT_FALSE(extensions.isEmpty());
        for (const QString &extension : extensions)
            for (const QString &name :
                 {QStringLiteral("page.") + extension, QStringLiteral("page.") + extension.toLower()}) {
                int ft2 = -1;
                EXPECT_EQ(gbm_guess_filetype(name.toLatin1().constData(), &ft2), GBM_ERR_OK) << name.toStdString();
                EXPECT_EQ(ft2, i) << name.toStdString();
            }
    }
    GBMFT ft;
    // Valid indices run from 0 to count - 1 only.
    EXPECT_EQ(gbm_query_filetype(count, &ft), GBM_ERR_BAD_ARG);
    EXPECT_EQ(gbm_query_filetype(-1, &ft), GBM_ERR_BAD_ARG);
}

TEST(GbmFrame, FindsWholeWordsOnly)
{
    EXPECT_TRUE(gbm_find_word("inv", "inv"));
    // Words are separated by spaces, tabs and commas, and matching ignores case.
    EXPECT_TRUE(gbm_find_word(" INVB,\tinv ", "inv"));
    EXPECT_TRUE(gbm_find_word("x,invb", "InvB"));
    // Neither a prefix nor a longer word counts as a match, and an empty string contains no word.
    EXPECT_FALSE(gbm_find_word("invb", "inv"));
    EXPECT_FALSE(gbm_find_word("inv", "invb"));
    EXPECT_FALSE(gbm_find_word("", "inv"));
}

TEST(GbmFrame, ArgumentFaultsAnswerBadArgument)
{
    TMemoryStream s;
    GBM gbm{};
    GBMRGB pal[256];
    uint8_t data[4];
    EXPECT_EQ(gbm_read_header("File.bmp", nullptr, 0, &gbm, ""), GBM_ERR_BAD_ARG);
    EXPECT_EQ(gbm_read_header("File.bmp", &s, 0, nullptr, ""), GBM_ERR_BAD_ARG);
    EXPECT_EQ(gbm_read_palette(&s, 0, &gbm, nullptr), GBM_ERR_BAD_ARG);
    EXPECT_EQ(gbm_read_data(&s, 0, &gbm, nullptr), GBM_ERR_BAD_ARG);
    EXPECT_EQ(gbm_read_palette(&s, 7, &gbm, pal), GBM_ERR_BAD_ARG);
    EXPECT_EQ(gbm_read_data(&s, 0, &gbm, data), GBM_ERR_BAD_SIZE); // no header read
}

TEST(AheadReader, ReturnsBytesThenMinusOne)
{
    // Each byte is i x 7 mod 256, so neighbouring bytes differ; for example byte 37 is 259 mod 256
    // = 3.
    std::vector<uint8_t> bytes(40000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    TMemoryStream s{std::vector<uint8_t>(bytes)};
    AheadReader r(s);
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(r.get(), bytes[i]) << i;
    // After the last byte, get returns -1 and keeps returning it.
    EXPECT_EQ(r.get(), -1);
    EXPECT_EQ(r.get(), -1);
}
