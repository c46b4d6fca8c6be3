#include "lifecycle/pages/tests/test_list_cells.h"

#include "lifecycle/models/lean_story.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/bars/stage_pill.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/bare_button.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

// A fixed-width column whose content starts `inset` in.
QWidget *cellsColumn(QWidget *content, double width, double inset, Qt::Alignment alignment, QWidget *parent)
{
    auto *column = new QWidget(parent);
    column->setFixedWidth(px(width));
    auto *row = new QHBoxLayout(column);
    row->setContentsMargins(px(inset), 0, 0, 0);
    row->setSpacing(0);
    if (content)
        row->addWidget(content, alignment == Qt::AlignRight ? 0 : 1, alignment | Qt::AlignVCenter);
    return column;
}

// The 7-point mark of a finished, queued or never-run result.
class CellsResultMark final : public QWidget {
public:
    CellsResultMark(TestLast::Tone tone, QWidget *parent) : QWidget(parent), m_tone(tone)
    {
        setObjectName(QStringLiteral("mark"));
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        if (m_tone == TestLast::Tone::queued) {
            painter.setPen(QPen(LifecycleStyle::blueStrong.in(palette()), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(area.adjusted(0.75, 0.75, -0.75, -0.75));
            return;
        }
        QColor colour = m_tone == TestLast::Tone::passed   ? LifecycleStyle::success.in(palette())
                        : m_tone == TestLast::Tone::failed ? LifecycleStyle::red.in(palette())
                        : m_tone == TestLast::Tone::flaky  ? LifecycleStyle::amber.in(palette())
                                                           : LifecycleStyle::mutedForeground.in(palette());
        if (m_tone == TestLast::Tone::never)
            colour.setAlphaF(colour.alphaF() * 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(area);
    }

private:
    TestLast::Tone m_tone;
};

// The small plain look of a run button, its label blue while it stops.
class CellsRunLook final : public ButtonPaintStyle {
public:
    explicit CellsRunLook(bool busy) : ButtonPaintStyle(true), m_base(LifecycleParts::ButtonLook::Size::small, false), m_busy(busy) {}

    ButtonPaint paint(const QPalette &palette, State state) const override
    {
        ButtonPaint look = m_base.paint(palette, state);
        look.font = QuorlTheme::font(11, QFont::Medium);
        look.label = m_busy ? LifecycleStyle::blueText.in(palette) : LifecycleStyle::foreground.in(palette);
        return look;
    }

private:
    LifecycleParts::ButtonLook m_base;
    bool m_busy;
};

} // namespace

TestListHead::TestListHead(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("testListHead"));
    setFixedHeight(px(headHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(px(TestListColumns::sidePadding), 0, px(TestListColumns::sidePadding), 0);
    row->setSpacing(0);
    const QFont font = QuorlTheme::font(11, QFont::Medium);
    auto title = [&](const QString &text) { return new ThemedLabel(text, LifecycleStyle::mutedForeground, font); };
    auto *name = new QWidget;
    auto *nameRow = new QHBoxLayout(name);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(title(QStringLiteral("Name")));
    row->addWidget(name, 1);
    const std::pair<const char *, double> divided[] = {{"Kind", TestListColumns::kind},
                                                       {"Median", TestListColumns::median},
                                                       {"Last run", TestListColumns::lastRun},
                                                       {"Stories", TestListColumns::stories}};
    for (const auto &[text, width] : divided) {
        QWidget *cell = cellsColumn(title(QString::fromLatin1(text)), width, TestListColumns::inset, Qt::AlignLeft, this);
        m_divided.push_back(cell);
        row->addWidget(cell);
    }
    row->addWidget(cellsColumn(nullptr, TestListColumns::action, 0, Qt::AlignRight, this));
}

void TestListHead::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    const QColor rule = LifecycleStyle::border.in(palette());
    for (QWidget *cell : m_divided)
        painter.fillRect(QRect(cell->x(), 0, 1, height()), rule);
    painter.fillRect(QRect(0, height() - 1, width(), 1), rule);
}

TestListRow::TestListRow(Fields fields, QWidget *name, QWidget *last, QWidget *stories, Action action,
                         QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_makeAction(std::move(action)), m_name(name),
      m_stories(stories)
{
    setObjectName(QStringLiteral("testListRow"));
    setFixedHeight(px(rowHeight));
    setFont(QuorlTheme::font(12.5));
    setAttribute(Qt::WA_Hover);
    // Columns are spacings and fixed widths rather than widgets of their
    // own: a long list makes many rows.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(px(TestListColumns::sidePadding + m_fields.depth * TestListColumns::indent), 0,
                            px(TestListColumns::sidePadding), 0);
    row->setSpacing(0);
    if (name)
        row->addWidget(name, 1);
    else
        row->addStretch(1);
    auto column = [&](QWidget *content, double width) {
        row->addSpacing(px(TestListColumns::inset));
        const int inner = px(width) - px(TestListColumns::inset);
        if (!content) {
            row->addSpacing(inner);
            return;
        }
        content->setFixedWidth(inner);
        row->addWidget(content, 0, Qt::AlignVCenter);
    };
    auto *kind = new ThemedLabel(m_fields.kind, LifecycleStyle::mutedForeground, QuorlTheme::font(12.5));
    kind->setObjectName(QStringLiteral("kind"));
    column(kind, TestListColumns::kind);
    auto *median = new ThemedLabel(
        m_fields.median, m_fields.mutedMedian ? LifecycleStyle::mutedForeground : LifecycleStyle::foreground,
        QuorlTheme::font(12.5, m_fields.medianBold ? QFont::DemiBold : QFont::Normal));
    median->setObjectName(QStringLiteral("median"));
    column(median, TestListColumns::median);
    column(last, TestListColumns::lastRun);
    column(stories, TestListColumns::stories);
    m_actionColumn = new QWidget(this);
    m_actionColumn->setFixedWidth(px(TestListColumns::action));
    auto *actionRow = new QHBoxLayout(m_actionColumn);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addStretch(1);
    row->addWidget(m_actionColumn);
    followAction();
    // Shift+Tab from past the row passes its hidden action by and lands on
    // the control before it: the action is then shown and takes the focus,
    // as Tab reaches it going the other way.
    if (QWidget *before = lastControl(); before && m_makeAction)
        before->installEventFilter(this);
}

bool TestListRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason
        && !m_focusWithin && watched == lastControl()) {
        setFocusWithin(true);
        if (m_action && m_action->isVisible())
            m_action->setFocus(Qt::BacktabFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

bool TestListRow::actionShown() const
{
    return m_makeAction && (m_hover || m_fields.busy || m_focusWithin);
}

void TestListRow::followAction()
{
    if (!m_action && actionShown()) {
        m_action = m_makeAction();
        if (m_action) {
            m_actionColumn->layout()->addWidget(m_action);
            // Made later than the row, it would join the end of the Tab order.
            if (QWidget *before = lastControl())
                QWidget::setTabOrder(before, m_action);
        }
    }
    if (m_action)
        m_action->setVisible(actionShown());
}

QWidget *TestListRow::lastControl() const
{
    for (QWidget *cell : {m_stories, m_name}) {
        if (!cell)
            continue;
        if (cell->focusPolicy() & Qt::TabFocus)
            return cell;
        const QList<QWidget *> inside = cell->findChildren<QWidget *>();
        for (auto control = inside.rbegin(); control != inside.rend(); ++control)
            if ((*control)->focusPolicy() & Qt::TabFocus)
                return *control;
    }
    return nullptr;
}

void TestListRow::setFocusWithin(bool within)
{
    if (within == m_focusWithin)
        return;
    m_focusWithin = within;
    followAction();
}

void TestListRow::setHovered(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    followAction();
    update();
}

void TestListRow::setStriped(bool striped)
{
    if (striped == m_fields.striped)
        return;
    m_fields.striped = striped;
    update();
}

void TestListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_hover) {
        QColor fill = LifecycleStyle::blue.in(palette());
        fill.setAlphaF(0.08);
        painter.fillRect(rect(), fill);
    } else if (m_fields.striped) {
        QColor fill = LifecycleStyle::muted.in(palette());
        fill.setAlphaF(fill.alphaF() * 0.45);
        painter.fillRect(rect(), fill);
    }
}

void TestListRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void TestListRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

TestNameCell::TestNameCell(bool open, std::function<void(bool everything)> toggle, const QString &name,
                           const QString &help, QWidget *parent)
    : QWidget(parent), m_toggle(std::move(toggle))
{
    announceAsRow(*this, name, [this] { disclose(false); });
    setObjectName(QStringLiteral("folderName"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(5.76));
    m_disclosure = new BareButton(this);
    m_disclosure->setObjectName(QStringLiteral("disclosure"));
    m_disclosure->setFlat(true);
    m_disclosure->setFixedSize(14, 14);
    m_disclosure->setCursor(Qt::PointingHandCursor);
    m_disclosure->setToolTip(open ? QStringLiteral("Close · Alt-click closes everything inside")
                                  : QStringLiteral("Open · Alt-click opens everything inside"));
    setAssistiveName(*m_disclosure, open ? QStringLiteral("Close") : QStringLiteral("Open"));
    // The row takes the keyboard's focus for it: one stop a folder.
    m_disclosure->setFocusPolicy(Qt::NoFocus);
    auto *chevron = new SymbolView(QStringLiteral("chevron.right"), 9, LifecycleStyle::mutedForeground, m_disclosure);
    chevron->setGeometry(0, 0, 14, 14);
    chevron->setTurn(open ? 90 : 0);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_disclosure, &QPushButton::clicked, this,
            [this] { disclose(QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier)); });
    row->addWidget(m_disclosure);
    row->addWidget(new SymbolView(QStringLiteral("folder"), 12, LifecycleStyle::mutedForeground, this));
    auto *title = new ElidedLabel(name, LifecycleStyle::foreground, QuorlTheme::font(12.5, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("name"));
    title->setToolTip(help);
    row->addWidget(title, 1);
}

TestNameCell::TestNameCell(const QString &name, std::function<void()> activate, QWidget *parent)
    : QWidget(parent), m_activate(std::move(activate))
{
    // The keyboard and assistive technology open the test as a click does.
    announceAsRow(*this, name, [this] {
        if (m_activate)
            m_activate();
    });
    setObjectName(QStringLiteral("testName"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(5.76));
    auto *room = new QWidget(this);
    room->setFixedSize(14, 14);
    row->addWidget(room);
    row->addWidget(new SymbolView(QStringLiteral("flask"), 11, LifecycleStyle::mutedForeground, this));
    auto *title = new ElidedLabel(name, LifecycleStyle::foreground, QuorlTheme::font(12.5), this);
    title->setObjectName(QStringLiteral("name"));
    row->addWidget(title, 1);
}

void TestNameCell::disclose(bool alt)
{
    if (m_toggle)
        m_toggle(alt);
}

void TestNameCell::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_activate && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_activate();
}

TestLastRun::TestLastRun(TestLast last, QWidget *parent) : QWidget(parent), m_last(std::move(last))
{
    setObjectName(QStringLiteral("lastRun"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    if (m_last.tone == TestLast::Tone::running)
        row->addWidget(new LifecycleMark(LifecycleMark::Kind::run, 7, this), 0, Qt::AlignVCenter);
    else
        row->addWidget(new CellsResultMark(m_last.tone, this), 0, Qt::AlignVCenter);
    const ThemeColour colour = m_last.tone == TestLast::Tone::running ? LifecycleStyle::blueText
                               : m_last.tone == TestLast::Tone::never ? LifecycleStyle::mutedForeground
                                                                      : LifecycleStyle::foreground;
    auto *text = new ThemedLabel(QString::fromStdString(m_last.text), colour, QuorlTheme::font(12.5), this);
    text->setObjectName(QStringLiteral("text"));
    row->addWidget(text, 1);
}

QColor TestLastRun::textColour() const
{
    const auto *text = findChild<QLabel *>(QStringLiteral("text"));
    return text ? text->palette().color(QPalette::WindowText) : QColor();
}

TestStoriesCell::TestStoriesCell(const std::vector<const LeanStory *> &stories,
                                 std::function<void(const LeanStory &)> open, QWidget *parent)
    : QWidget(parent), m_open(std::move(open))
{
    setObjectName(QStringLiteral("stories"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(5.76));
    if (stories.empty())
        return;
    m_first = *stories.front();
    // Named as it reads: the first story's title and how many more.
    const QString more = stories.size() >= 2 ? QStringLiteral("+") + QString::number(stories.size() - 1) : QString();
    const QString firstTitle = QString::fromStdString(m_first->title);
    announceAsRow(*this, more.isEmpty() ? firstTitle : firstTitle + QLatin1Char(' ') + more, [this] { activate(); });
    setCursor(Qt::PointingHandCursor);
    QStringList titles;
    titles.reserve(qsizetype(stories.size()));
    for (const LeanStory *story : stories)
        titles.push_back(QString::fromStdString(story->title));
    setToolTip(titles.join(QLatin1Char('\n')));
    const LeanStory &first = *m_first;
    if (const auto *segments = std::get_if<std::vector<StageSegment>>(&first.bar)) {
        if (!segments->empty())
            row->addWidget(new StageBar(*segments, StageBarForm::short_, true, {}, std::nullopt, this), 0,
                           Qt::AlignVCenter);
    } else {
        const auto &label = std::get<LeanStory::Label>(first.bar);
        row->addWidget(new LifecycleParts::StagePill(QString::fromStdString(label.text), label.state, this), 0,
                       Qt::AlignVCenter);
    }
    auto *title = new ElidedLabel(QString::fromStdString(first.title), LifecycleStyle::foreground,
                                  QuorlTheme::font(11.5), this);
    title->setObjectName(QStringLiteral("title"));
    row->addWidget(title, 1);
    if (stories.size() >= 2) {
        auto *count = new ThemedLabel(more, LifecycleStyle::mutedForeground, QuorlTheme::font(11), this);
        count->setObjectName(QStringLiteral("more"));
        row->addWidget(count);
    }
}

void TestStoriesCell::activate()
{
    if (m_first && m_open)
        m_open(*m_first);
}

void TestStoriesCell::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

TestRunButton::TestRunButton(bool busy, std::function<void()> action, QWidget *parent)
    : QPushButton(busy ? QStringLiteral("Stop") : QStringLiteral("Run"), parent), m_busy(busy)
{
    setObjectName(QStringLiteral("run"));
    // Drawn once: a long list makes a button for every row in view.
    static const QIcon play(QPixmap::fromImage(drawSymbol(QStringLiteral("play"), 11, Qt::black, 2.0)));
    static const QIcon stop(QPixmap::fromImage(drawSymbol(QStringLiteral("stop"), 11, Qt::black, 2.0)));
    setIcon(busy ? stop : play);
    setIconSize(QSize(11, 11));
    (new CellsRunLook(busy))->apply(*this);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace quorl
