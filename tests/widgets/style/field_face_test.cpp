#include "platform/theme/appearance.h"
#include "widgets/style/field_face.h"

#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const char *schemeName(ColourScheme scheme)
{
    return scheme == ColourScheme::dark ? "dark" : "light";
}

// A spin box's and a date field's text lies in a line edit of their own:
// its ground is the face's, not the palette's base a shade off it, in
// either appearance and after the appearance changes.
TEST(FieldFaceTest, TheTextOfASpinBoxOrADateFieldLiesOnTheFace)
{
    struct Field {
        const char *name;
        std::function<QAbstractSpinBox *(QWidget *)> make;
    };
    const Field fields[] = {
        {"a spin box", [](QWidget *parent) { return new QSpinBox(parent); }},
        {"a date field", [](QWidget *parent) { return new QDateTimeEdit(parent); }},
    };
    const std::pair<ColourScheme, ColourScheme> schemes[] = {
        {ColourScheme::light, ColourScheme::light},
        {ColourScheme::dark, ColourScheme::dark},
        {ColourScheme::light, ColourScheme::dark},
        {ColourScheme::dark, ColourScheme::light},
    };
    for (const Field &each : fields)
        for (const auto &[made, shown] : schemes) {
            SCOPED_TRACE(::testing::Message()
                         << each.name << ", made " << schemeName(made) << ", shown " << schemeName(shown));
            QWidget holder;
            holder.setPalette(Appearance::palette(made));
            auto *column = new QVBoxLayout(&holder);
            QAbstractSpinBox *field = each.make(&holder);
            drawOnFieldFace(*field);
            column->addWidget(field);
            holder.resize(320, 60);
            holder.show();
            holder.setPalette(Appearance::palette(shown));
            const QImage drawn = field->grab().toImage();
            const QRect text = field->findChild<QLineEdit *>()->geometry();
            // Past the text's end, and on the face just before the text.
            const QPoint inside(text.right() - 2, text.center().y());
            const QPoint face(text.left() - 1, text.center().y());
            ASSERT_GE(face.x(), 1) << "the text starts at the border";
            EXPECT_EQ(QColor(drawn.pixel(inside)).name().toStdString(),
                      QColor(drawn.pixel(face)).name().toStdString());
        }
}

} // namespace
} // namespace quorl
