#include "platform/views/plain_message_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A message box draws what it quotes as written by itself, before any
// label of it is polished: its message and the informative line under it.
TEST(PlainMessageBoxTest, AMessageBoxDrawsItsTextsAsWritten)
{
    for (const QString &text : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"/dev/zero\">"),
                               QStringLiteral("Tom &amp; Jerry")}) {
        SCOPED_TRACE(text.toStdString());
        PlainMessageBox box(QMessageBox::Warning, QStringLiteral("Quorl"), text, QMessageBox::Ok);
        box.setInformativeText(text);
        const QList<QLabel *> labels = box.findChildren<QLabel *>();
        int quoting = 0;
        for (const QLabel *label : labels)
            if (label->text() == text) {
                ++quoting;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            }
        EXPECT_EQ(quoting, 2);
    }
}

// A box shows with the buttons it was given, and one given none with the
// OK button a box always has, as Qt's own box does: one without a button
// would leave the person nothing to close it with but the window's frame.
// Every button it shows has the application's look.
TEST(PlainMessageBoxTest, AMessageBoxShowsWithAButtonToCloseIt)
{
    const struct {
        const char *name;
        QMessageBox::StandardButtons given;
        QList<QMessageBox::StandardButton> shown;
    } cases[] = {
        {"none given", QMessageBox::NoButton, {QMessageBox::Ok}},
        {"one given", QMessageBox::Close, {QMessageBox::Close}},
        {"two given", QMessageBox::Yes | QMessageBox::No, {QMessageBox::Yes, QMessageBox::No}},
    };
    std::vector<QPushButton *> looked;
    PlainMessageBox::setButtonLook([&looked](QPushButton &button, bool) { looked.push_back(&button); });
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        looked.clear();
        PlainMessageBox box(QMessageBox::Critical, QStringLiteral("Quorl"), QStringLiteral("Quorl cannot open it"),
                            each.given);
        box.show();
        QList<QMessageBox::StandardButton> shown;
        for (QAbstractButton *button : box.buttons())
            shown.push_back(box.standardButton(button));
        std::sort(shown.begin(), shown.end());
        QList<QMessageBox::StandardButton> expected = each.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        // Each in the application's look, the one Qt would add too.
        EXPECT_EQ(looked.size(), std::size_t(box.buttons().size()));
    }
    PlainMessageBox::setButtonLook({});
}

} // namespace
} // namespace quorl
