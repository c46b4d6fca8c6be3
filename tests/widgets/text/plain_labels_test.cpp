#include "support/views/markup_shown.h"
#include "widgets/layout/heads.h"
#include "widgets/text/own_markup.h"
#include "widgets/text/plain_labels.h"
#include "widgets/text/themed_label.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QToolTip>

#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Text an agent wrote, shaped so that Qt would take it for markup.
const QString written[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=\"/dev/zero\">"),
    QStringLiteral("Tom &amp; Jerry"),
    QStringLiteral("<i>one</i>\ntwo"),
};

// The label Qt shows tooltips in.
QLabel *tipLabel()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible())
            return qobject_cast<QLabel *>(window);
    return nullptr;
}

// Every way a text reaches a label, ours or Qt's own, draws it as written
// once the label shows: the application's one rule, not each maker's care.
TEST(PlainLabelsTest, EveryLabelAndTooltipDrawsItsTextAsWritten)
{
    struct Case {
        const char *name;
        std::function<QLabel *(QWidget &window, const QString &text)> show;
    };
    const Case cases[] = {
        {"a label made with the text",
         [](QWidget &window, const QString &text) {
             auto *label = new QLabel(text, &window);
             window.show();
             return label;
         }},
        {"a label given the text once it shows",
         [](QWidget &window, const QString &text) {
             auto *label = new QLabel(&window);
             window.show();
             label->setText(text);
             return label;
         }},
        {"the label of a form's row, which Qt makes",
         [](QWidget &window, const QString &text) {
             auto *form = new QFormLayout(&window);
             form->addRow(text, new QWidget);
             window.show();
             return qobject_cast<QLabel *>(form->labelForField(form->itemAt(0, QFormLayout::FieldRole)->widget()));
         }},
        {"a tooltip",
         [](QWidget &window, const QString &text) {
             window.show();
             QToolTip::showText(window.mapToGlobal(QPoint(4, 4)), text, &window);
             return tipLabel();
         }},
    };
    for (const Case &c : cases)
        for (const QString &text : written) {
            SCOPED_TRACE(std::string(c.name) + ": " + text.toStdString());
            QWidget window;
            QLabel *label = c.show(window, text);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(textQtShows(label->text(), label->textFormat()).toStdString(), text.toStdString());
            QToolTip::hideText();
        }
}

// The kit's labels are plain from the start, before Qt polishes them: a
// part that measures a label before it shows lays out its text as written.
TEST(PlainLabelsTest, TheKitsLabelsArePlainBeforeTheyAreShown)
{
    for (const QString &text : written) {
        SCOPED_TRACE(text.toStdString());
        const ThemedLabel themed(text, QuorlTheme::ink, QFont());
        const LifecycleParts::Title title(text);
        for (const QLabel *label : {static_cast<const QLabel *>(&themed), static_cast<const QLabel *>(&title)}) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->metaObject()->className();
            EXPECT_EQ(label->text(), text);
        }
    }
}

TEST(PlainLabelsTest, ALabelOfQuorlsOwnMarkupStillDrawsIt)
{
    QWidget window;
    auto *label = new QLabel(&window);
    drawAsOwnMarkup(*label);
    label->setText(QStringLiteral("<b>Leaves out</b> ") + QStringLiteral("<b>x</b>").toHtmlEscaped());
    window.show();
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_EQ(textQtShows(label->text(), label->textFormat()).toStdString(), "Leaves out <b>x</b>");
}

} // namespace
} // namespace quorl
