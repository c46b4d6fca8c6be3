#include "platform/views/plain_message_box.h"

#include <QLabel>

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

} // namespace
} // namespace quorl
