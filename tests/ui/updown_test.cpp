// The spin buttons bound to an edit, as the print options and the viewer's page box use them.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/ui/updown.h"

namespace {

TEST(UpDownTest, StepsWithinTheRangeOrWraps)
{
    QLineEdit edit;
    TUpDown upDown;
    upDown.SetAssociate(&edit);
    upDown.SetRange(1, 24);
    upDown.SetPosition(23);
    upDown.Click(true);
    EXPECT_EQ(edit.text(), QStringLiteral("24"));
    upDown.Click(true);
    EXPECT_EQ(edit.text(), QStringLiteral("24"));
    edit.setText(QStringLiteral("7")); // typed text is where the next step starts
    upDown.Click(false);
    EXPECT_EQ(edit.text(), QStringLiteral("6"));

    upDown.Wrap = true;
    upDown.SetRange(1, 3);
    upDown.SetPosition(3);
    upDown.Click(true);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    upDown.Click(false);
    EXPECT_EQ(edit.text(), QStringLiteral("3"));

    upDown.SetRange(1, 5000);
    upDown.SetPosition(1233);
    upDown.Click(true);
    EXPECT_EQ(edit.text(), QStringLiteral("1,234"));
    upDown.Click(true); // reads "1,234" back through the separator
    EXPECT_EQ(edit.text(), QStringLiteral("1,235"));
}

} // namespace
