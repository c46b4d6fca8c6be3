#include "conversations/views/transcript/subtask_cards.h"

#include "lifecycle/models/input_kind_look.h"
#include "platform/theme/contrast.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorl {

namespace {

// One subtask: its state's symbol, then its number and name over its
// state's word, on a rounded field of the state's tint.
class SubtaskCard final : public QWidget {
public:
    SubtaskCard(std::size_t position, const SubtaskCards::Row &row, SubtaskCards::Opener open,
                const std::optional<ProjectPalette> &ground, QWidget *parent)
        : QWidget(parent), m_look(SubtaskCards::look(row)), m_input(row.input), m_open(std::move(open))
    {
        const QString title = QString::number(position + 1) + QStringLiteral(" · ") + QString::fromStdString(row.name);
        // What the mouse presses the keyboard reaches and presses too.
        if (clickable())
            announceAsButton(*this, title, [this] { m_open(*m_input); });
        else
            setAssistiveName(*this, title);
        setObjectName(QStringLiteral("subtask"));
        auto *content = new QHBoxLayout(this);
        content->setContentsMargins(8, 5, 8, 5);
        content->setSpacing(6);
        auto *mark = new SymbolView(m_look.symbol, 10, m_look.tint);
        mark->setObjectName(QStringLiteral("symbol"));
        content->addWidget(mark, 0, Qt::AlignVCenter);
        auto *pair = new QVBoxLayout;
        pair->setSpacing(1);
        const SubtaskCards::Words words = SubtaskCards::words(row, ground);
        auto *name = new ElidedLabel(title, words.name, QuorlTheme::font(11.5, QFont::Medium));
        name->setObjectName(QStringLiteral("name"));
        auto *word = new ElidedLabel(m_look.word, words.word, QuorlTheme::font(10.5));
        word->setObjectName(QStringLiteral("word"));
        pair->addWidget(name);
        pair->addWidget(word);
        content->addLayout(pair, 1);
        setToolTip(QString::fromStdString(row.name) + QLatin1Char('\n') + QString::fromStdString(row.meta));
        setAssistiveDescription(*this, m_look.word);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (clickable())
            setCursor(Qt::PointingHandCursor);
    }

    bool clickable() const { return m_input && m_open; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_look.tint.in(palette());
        // Stroked inside the edge: the 1-pixel line's centre sits half a
        // pixel in.
        const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(field, 7, 7);
        painter.fillPath(shape, faded(tint, m_look.fillOpacity));
        painter.setPen(QPen(faded(tint, 0.35), 1));
        painter.drawPath(shape);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (clickable() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open(*m_input);
    }

private:
    SubtaskCards::Look m_look;
    std::optional<QUuid> m_input;
    SubtaskCards::Opener m_open;
};

} // namespace

SubtaskCards::Look SubtaskCards::look(const Row &row)
{
    switch (row.state) {
    case Row::State::yours: {
        const InputKind kind = row.owed.value_or(InputKind::look);
        // Every waiting kind reads as a look but a direction.
        const QString word = kind == InputKind::direction ? QStringLiteral("Your direction")
                                                          : QStringLiteral("Your look");
        return {symbol(kind), word, LifecycleStyle::amberLine, 0.09};
    }
    case Row::State::approved:
        return {QStringLiteral("checkmark"), QStringLiteral("Approved"), LifecycleStyle::success, 0.09};
    case Row::State::next:
        return {QStringLiteral("circle"), QStringLiteral("Next"), LifecycleStyle::blue, 0.09};
    case Row::State::toCome:
        break;
    }
    return {QStringLiteral("circle.dotted"), QStringLiteral("To come"), LifecycleStyle::mutedForeground, 0.04};
}

SubtaskCards::Words SubtaskCards::words(const Row &row, const std::optional<ProjectPalette> &ground)
{
    const Look shown = look(row);
    const bool toCome = row.state == Row::State::toCome;
    const ThemeColour surface = ground ? ThemeColour::fixed(ground->background) : QuorlTheme::card;
    const ThemeColour name = ground ? ThemeColour::fixed(toCome ? ground->muted : ground->foreground)
                             : toCome ? LifecycleStyle::mutedForeground
                                      : LifecycleStyle::foreground;
    return {readableOnField(name, shown.tint, shown.fillOpacity, surface, 4.5),
            readableOnField(shown.tint, shown.tint, shown.fillOpacity, surface, 4.5)};
}

SubtaskCards::SubtaskCards(std::vector<Row> rows, Opener open, std::optional<ProjectPalette> ground, QWidget *parent)
    : QWidget(parent), m_open(std::move(open))
{
    setAssistiveName(*this, QStringLiteral("Subtasks"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (std::size_t index = 0; index < rows.size(); ++index)
        row->addWidget(new SubtaskCard(index, rows[index], m_open, ground, this), 1, Qt::AlignVCenter);
}

} // namespace quorl
