/*
 * Checks the print option dialog as a user first meets it and as each choice changes it. A fresh
 * form starts on the full-page mode, with the width and height fields disabled and holding 5 and
 * 3. Clicking each radio button sets the mode that GetPrintMode reports and enables only the size
 * controls that mode uses.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/ui/updown.h"
#include "print/printoptionform.h"

namespace {

TEST(PrintOptionFormTest, StartsOnFullPageWithTheSizesDisabled)
{
    TPrintOptionForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Options"));
    EXPECT_TRUE(form.FullPageRB->isChecked());
    EXPECT_EQ(form.GetPrintMode(), pmFullPage);
    // The fields' text and the up-down controls' positions are checked separately, so a form that
    // sets one but not the other fails here.
    EXPECT_EQ(form.WidthFld->text(), QStringLiteral("5"));
    EXPECT_EQ(form.HeightFld->text(), QStringLiteral("3"));
    EXPECT_EQ(form.WidthUpDown->Position(), 5);
    EXPECT_EQ(form.HeightUpDown->Position(), 3);
    EXPECT_FALSE(form.WidthFld->isEnabled());
    EXPECT_FALSE(form.HeightFld->isEnabled());
    // The captions are compared with their ampersands, which Qt uses to mark each button's
    // keyboard mnemonic.
    EXPECT_EQ(form.OriginalSizeRB->text(), QStringLiteral("&Original Size (based on graphic resolution)"));
    EXPECT_EQ(form.StetchToPageRB->text(), QStringLiteral("&Stretch to page (ignore aspect ratio)"));
}

TEST(PrintOptionFormTest, EachButtonGivesItsModeAndItsSizeControls)
{
    TPrintOptionForm form;
    struct {
        QRadioButton *button;
        TPrintMode mode;
        bool width, height;
    } const cases[] = {
        {form.OriginalSizeRB, pmOriginalSize, false, false},
        {form.SpecificWidthRB, pmSpecificWidth, true, false},
        {form.SpecificHeightRB, pmSpecificHeight, false, true},
        {form.SpecificWidthAndHeightRB, pmSpecificWidthAndHeight, true, true},
        {form.StetchToPageRB, pmStretchToPage, false, false},
        {form.FullPageRB, pmFullPage, false, false},
    };
    // All cases click buttons on one form in this order, so each case also shows that controls
    // enabled by the previous button are disabled again. FullPageRB comes last and returns the
    // form to its starting mode.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        c.button->click();
        EXPECT_EQ(form.GetPrintMode(), c.mode);
        for (QWidget *w : {static_cast<QWidget *>(form.WidthFld), static_cast<QWidget *>(form.WidthLbl),
                           static_cast<QWidget *>(form.WidthUpDown)})
            EXPECT_EQ(w->isEnabled(), c.width) << w->objectName().toStdString();
        for (QWidget *w : {static_cast<QWidget *>(form.HeightFld), static_cast<QWidget *>(form.HeightLbl),
                           static_cast<QWidget *>(form.HeightUpDown)})
            EXPECT_EQ(w->isEnabled(), c.height) << w->objectName().toStdString();
    }
}

} // namespace
