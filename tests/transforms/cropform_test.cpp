// The crop dialog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "transforms/dialogs/cropform.h"

namespace {

TEST(CropFormTest, CaptionSizeFontAndControls)
{
    // Checks the caption, the fixed size (minimum equals maximum, so the dialog cannot be
    // resized), the font, and the name, geometry and text of each control.
    TCropForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Crop"));
    EXPECT_EQ(form.size(), QSize(294, 143));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.font().pixelSize(), 13);

    // The Cancel button's object name is BitBtn1, while its text is "Cancel".
    const struct {
        QWidget *widget;
        const char *name;
        QRect geometry;
        const char *text;
    } controls[] = {
        {form.LeftLbl, "LeftLbl", {16, 24, 65, 16}, "&Left"},
        {form.TopLbl, "TopLbl", {16, 64, 65, 16}, "&Top"},
        {form.RightLbl, "RightLbl", {152, 24, 49, 16}, "&Right"},
        {form.BottomLbl, "BottomLbl", {136, 64, 65, 16}, "&Bottom"},
        {form.OkBtn, "OkBtn", {22, 104, 97, 25}, "OK"},
        {form.BitBtn1, "BitBtn1", {174, 104, 97, 25}, "Cancel"},
        {form.LeftFld, "LeftFld", {72, 16, 65, 24}, "0"},
        {form.TopFld, "TopFld", {72, 56, 65, 24}, "0"},
        {form.RightFld, "RightFld", {208, 16, 65, 24}, "0"},
        {form.BottomFld, "BottomFld", {208, 56, 65, 24}, "0"},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.widget->geometry(), c.geometry);
        QString text;
        // The text is read from whichever of QLabel, QPushButton or QLineEdit the widget is. Any
        // other widget gives an empty text, which fails the check.
        if (auto *l = qobject_cast<QLabel *>(c.widget))
            text = l->text();
        else if (auto *b = qobject_cast<QPushButton *>(c.widget))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(c.widget))
            text = e->text();
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
    // Each label's & mnemonic moves focus to the field beside it.
    EXPECT_EQ(form.LeftLbl->buddy(), form.LeftFld);
    EXPECT_EQ(form.TopLbl->buddy(), form.TopFld);
    EXPECT_EQ(form.RightLbl->buddy(), form.RightFld);
    EXPECT_EQ(form.BottomLbl->buddy(), form.BottomFld);
    // Only the right-hand labels, Right and Bottom, are right-aligned; Left is checked not to be.
    EXPECT_TRUE(form.RightLbl->alignment() & Qt::AlignRight);
    EXPECT_TRUE(form.BottomLbl->alignment() & Qt::AlignRight);
    EXPECT_FALSE(form.LeftLbl->alignment() & Qt::AlignRight);
}

TEST(CropFormTest, TabOrderRunsFromTheButtonsThroughTheFields)
{
    TCropForm form;
    const QWidget *expected[] = {form.OkBtn,    form.BitBtn1,   form.LeftFld, form.TopFld,
                                 form.RightFld, form.BottomFld, form.OkBtn};
    // The walk starts at OkBtn. The list ends with OkBtn again, so the chain must wrap straight
    // from BottomFld back to OK.
    const QWidget *w = form.OkBtn;
    for (size_t i = 1; i < std::size(expected); ++i) {
        // Labels take no focus; skip whatever else is in the chain.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(w, expected[i]) << i;
    }
}

TEST(CropFormTest, OkAcceptsAndCancelRejects)
{
    for (bool ok : {true, false}) {
        TCropForm form;
        // With a delay of 0, the lambda runs once exec has started its event loop. It edits a
        // field and then clicks a button, and that click is what ends exec.
        QTimer::singleShot(0, &form, [&] {
            form.LeftFld->setText(QStringLiteral("12"));
            (ok ? form.OkBtn : form.BitBtn1)->click();
        });
        EXPECT_EQ(form.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        // The typed value stays in the field after the dialog closes, whether it was accepted or
        // rejected.
        EXPECT_EQ(form.LeftFld->text().toInt(), 12);
    }
}

} // namespace
