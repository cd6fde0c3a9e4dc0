// The resize and format-conversion dialogs, offscreen.
//
//   resize_dialog_tests --screenshots DIR   also writes both dialogs as PNG
//                                           (how docs/screenshots gets them)
#include "platform/core/error.h"
#include "transforms/dialogs/formatconversionform.h"
#include "transforms/dialogs/resizeform.h"

#include <gtest/gtest.h>

#include "tests/support/throws.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace {

// The focus chain from `first`, as object names, n widgets long.
QStringList TabChain(QWidget *first, int n)
{
    // The chain includes first itself and follows nextInFocusChain n-1 times.
    QStringList names;
    QWidget *w = first;
    for (int i = 0; i < n; ++i, w = w->nextInFocusChain())
        names << w->objectName();
    return names;
}

QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST(ResizeFormTest, NewDialog)
{
    TResizeForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Resize"));
    // Size and the two geometries below pin the dialog's fixed layout.
    EXPECT_EQ(form.size(), QSize(230, 262));
    EXPECT_EQ(form.WidthFld->text(), QStringLiteral("100"));
    EXPECT_EQ(form.HeightFld->text(), QStringLiteral("100"));
    EXPECT_EQ(form.InterpolatedCB->text(), QStringLiteral("&Interpolated"));
    EXPECT_FALSE(form.InterpolatedCB->isChecked());
    EXPECT_EQ(Items(form.FilterCB), QStringList({"Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"}));
    EXPECT_EQ(form.FilterCB->currentIndex(), 0);
    EXPECT_EQ(Items(form.DestFormatCB), QStringList({"Black and white", "Gray scale 16", "Gray scale 256", "Color 16",
                                                     "Color 256", "True Color"}));
    const struct {
        QLabel *label;
        const char *caption;
        QWidget *buddy;
    } labels[] = {{form.WidthLbl, "&Width", form.WidthFld},
                  {form.HeightLbl, "&Height", form.HeightFld},
                  {form.FilterLbl, "&Filter", form.FilterCB},
                  {form.DestFormatLbl, "&Destination format", form.DestFormatCB}};
    // Each label's buddy must be its field, so the & mnemonic moves focus there.
    for (const auto &l : labels) {
        EXPECT_EQ(l.label->text(), QString::fromLatin1(l.caption));
        EXPECT_EQ(l.label->buddy(), l.buddy) << l.caption;
    }
    EXPECT_EQ(form.WidthFld->geometry(), QRect(96, 8, 121, 24));
    EXPECT_EQ(form.Bevel->geometry(), QRect(8, 88, 209, 113));
    // Tab order starting from OkBtn, seven widgets long.
    EXPECT_EQ(TabChain(form.OkBtn, 7), QStringList({"OkBtn", "CancelBtn", "WidthFld", "HeightFld", "InterpolatedCB",
                                                    "FilterCB", "DestFormatCB"}));
}

TEST(ResizeFormTest, InterpolatedEnablesFilterAndFormat)
{
    TResizeForm form;
    // These four widgets follow the checkbox, and click() toggles it and emits its signals the
    // same way a user click would. The width field stays enabled regardless.
    std::vector<QWidget *> dependent = {form.FilterCB, form.FilterLbl, form.DestFormatCB, form.DestFormatLbl};
    for (QWidget *w : dependent)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    form.InterpolatedCB->click();
    for (QWidget *w : dependent)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    form.InterpolatedCB->click();
    for (QWidget *w : dependent)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.WidthFld->isEnabled());
}

TEST(ResizeFormTest, EntriesAreReadAsIntegers)
{
    TResizeForm form;
    form.WidthFld->setText("640");
    form.HeightFld->setText("-3");
    // The combo's index is taken as the format, so the item order must match TImageFormat's
    // values.
    form.DestFormatCB->setCurrentIndex(ifGray256);
    EXPECT_EQ(form.NewWidth(), 640);
    // A negative number parses without error; the form does no range check.
    EXPECT_EQ(form.NewHeight(), -3);
    EXPECT_EQ(form.SelectedFormat(), ifGray256);
    // Empty text, trailing letters, decimals and values beyond int range all throw EConvertError,
    // with the text quoted in the message.
    for (const char *text : {"", "12a", "abc", "1.5", "99999999999"}) {
        form.WidthFld->setText(text);
        EXPECT_TRUE(Throws<EConvertError>([&] { (void)form.NewWidth(); },
                                          "'" + std::string(text) + "' is not a valid integer value"))
            << "no error for '" << text << "'";
    }
}

TEST(FormatConversionFormTest, NewDialog)
{
    TFormatConversionForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Format Conversion"));
    EXPECT_EQ(form.size(), QSize(253, 269));
    const struct {
        QAbstractButton *button;
        const char *caption;
    } captions[] = {{form.DitherCB, "Floyd Steinberg &Dither"}, {form.QuantizeCB, "&Quantize"},
                    {form.BlackWhiteRB, "&Black and White"},    {form.Gray16RB, "16 &Shades of Gray"},
                    {form.Gray256RB, "256 S&hades of Gray"},    {form.Color16RB, "16 &Colors"},
                    {form.Color256RB, "256 C&olors"},           {form.TrueColorRB, "&True Color"}};
    for (const auto &c : captions) {
        EXPECT_EQ(c.button->text(), QString::fromLatin1(c.caption));
        EXPECT_FALSE(c.button->isChecked()) << c.caption;
        EXPECT_TRUE(c.button->isEnabled()) << c.caption;
    }
    EXPECT_EQ(form.SelectedFormat(), ifRgb24); // OK alone: true colour
    EXPECT_EQ(TabChain(form.OkBtn, 10),
              QStringList({"OkBtn", "BitBtn1", "DitherCB", "QuantizeCB", "BlackWhiteRB", "Gray16RB", "Gray256RB",
                           "Color16RB", "Color256RB", "TrueColorRB"}));
    EXPECT_EQ(form.OptionsBevel->geometry(), QRect(8, 163, 241, 49));
}

TEST(FormatConversionFormTest, SelectedAndDisabledFormats)
{
    // Format values 0 to 5 follow the order of the six buttons.
    for (int format = 0; format < 6; ++format) {
        TFormatConversionForm form;
        QRadioButton *buttons[] = {form.BlackWhiteRB, form.Gray16RB,   form.Gray256RB,
                                   form.Color16RB,    form.Color256RB, form.TrueColorRB};
        // Only the matching button is disabled; dither and quantize stay usable.
        form.DisableCurrentFormat(TImageFormat(format));
        for (int b = 0; b < 6; ++b)
            EXPECT_EQ(buttons[b]->isEnabled(), b != format) << format << " " << b;
        EXPECT_TRUE(form.DitherCB->isEnabled());
        EXPECT_TRUE(form.QuantizeCB->isEnabled());
        buttons[format]->setChecked(true);
        EXPECT_EQ(form.SelectedFormat(), TImageFormat(format));
        // One choice at a time.
        buttons[(format + 1) % 6]->setChecked(true);
        EXPECT_FALSE(buttons[format]->isChecked());
    }
    TFormatConversionForm form;
    // Values outside 0 to 5 disable nothing.
    form.DisableCurrentFormat(TImageFormat(6));
    form.DisableCurrentFormat(TImageFormat(200));
    for (QRadioButton *b : {form.BlackWhiteRB, form.TrueColorRB})
        EXPECT_TRUE(b->isEnabled());
}

} // namespace

int main(int argc, char **argv)
{
    // Test discovery lists the tests without the offscreen setting of the runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before any test builds a widget.
    QApplication app(argc, argv);
    // InitGoogleTest strips its own flags from argv, so the check below sees only --screenshots
    // DIR.
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Screenshots are taken after the tests, with the interpolated options enabled and filter
    // index 4, which is Lanczos3.
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--screenshots")) {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        TResizeForm resize;
        resize.WidthFld->setText("1240");
        resize.HeightFld->setText("1754");
        resize.InterpolatedCB->click();
        resize.FilterCB->setCurrentIndex(4);
        resize.DestFormatCB->setCurrentIndex(ifRgb24);
        TFormatConversionForm conversion;
        conversion.DisableCurrentFormat(ifRgb24);
        conversion.Color256RB->setChecked(true);
        conversion.DitherCB->setChecked(true);
        conversion.QuantizeCB->setChecked(true);
        // grab() renders offscreen. A failed save returns 1 in place of the test result.
        if (!resize.grab().save(dir.filePath("resize-dialog.png"))
            || !conversion.grab().save(dir.filePath("format-conversion-dialog.png")))
            return 1;
    }
    return result;
}
