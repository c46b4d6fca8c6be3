#include "lifecycle/views/epic/epic_story_picker.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/views/proposal/proposal_view_parts.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace {

constexpr double pickerListRadius = 10;
constexpr double pickerTickedOpacity = 0.07;
constexpr double pickerDividerOpacity = 0.7;
constexpr double pickerTestsColumn = 67.2;

// One offered story: the tick box, its title, the scopes it touches and its
// test count; the whole row answers a click.
class PickerTickRow final : public QAbstractButton {
public:
    PickerTickRow(const StoryEntry &story, bool ticked, QWidget *parent) : QAbstractButton(parent), m_ticked(ticked)
    {
        setObjectName(QStringLiteral("tickRow"));
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setChecked(ticked);
        // A button keeps its ideal width by default; the row gives width
        // up from its title instead.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        const QString title = QString::fromStdString(story.title);
        setAssistiveName(*this, (ticked ? QStringLiteral("Untick ") : QStringLiteral("Tick ")) + title);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, px(8.4), 12, px(8.4));
        line->setSpacing(12);
        auto *box = new SymbolView(ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 13,
                                   ticked ? LifecycleStyle::foreground : LifecycleStyle::mutedForeground, this);
        box->setObjectName(QStringLiteral("tickBox"));
        line->addWidget(box, 0, Qt::AlignVCenter);
        line->addWidget(new ElidedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(14.4, QFont::Medium), this),
                        1, Qt::AlignVCenter);
        QStringList touches;
        for (const std::string &scope : story.touches)
            touches.append(QString::fromStdString(scope));
        if (!touches.isEmpty())
            line->addWidget(new ThemedLabel(touches.join(QStringLiteral(", ")), LifecycleStyle::mutedForeground,
                                            QuorlTheme::font(14.4), this),
                            0, Qt::AlignVCenter);
        auto *tests = new ThemedLabel(
            QString::fromStdString(WorkFormat::count(std::int64_t(story.tests.size()), "test")),
            LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), this);
        tests->setObjectName(QStringLiteral("tests"));
        tests->setFixedWidth(px(pickerTestsColumn));
        tests->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(tests, 0, Qt::AlignVCenter);
    }

    bool ticked() const { return m_ticked; }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_ticked)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), faded(LifecycleStyle::primary.in(palette()), pickerTickedOpacity));
    }

private:
    bool m_ticked;
};

// The outline of the story list, a rounded rectangle drawn inside its edge.
class PickerListFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pickerListRadius, pickerListRadius);
    }
};

// The scrolling box of the rows, as tall as they are up to its most. Rows
// made while the panel is on screen are shown only on a later turn and the
// layout leaves hidden widgets out of its size, so the rows' own heights
// are added up each time the height is asked.
class PickerListArea final : public QScrollArea {
public:
    explicit PickerListArea(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        auto *list = new QWidget;
        m_rows = new QVBoxLayout(list);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
        m_rows->setAlignment(Qt::AlignTop);
        setWidget(list);
        list->setAutoFillBackground(false);
    }

    QVBoxLayout *rows() const { return m_rows; }

    QSize sizeHint() const override
    {
        int height = 0;
        for (int index = 0; index < m_rows->count(); ++index) {
            // A divider has no size of its own, only its fixed height.
            if (const QWidget *row = m_rows->itemAt(index)->widget())
                height += std::max({row->sizeHint().height(), row->minimumSizeHint().height(), row->minimumHeight()});
        }
        return {QScrollArea::sizeHint().width(), std::min(height, px(EpicStoryPicker::listMostHeight))};
    }

private:
    QVBoxLayout *m_rows = nullptr;
};

QPushButton *pickerButton(const QString &title, const char *name, VerdictButtonStyle::Style style, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

} // namespace

std::vector<StoryEntry> EpicStoryPicker::offered(const std::optional<EpicEntry> &editing,
                                                 const WorkSnapshot &snapshot)
{
    std::vector<StoryEntry> stories;
    if (editing)
        stories = snapshot.storiesOf(*editing);
    for (StoryEntry &ready : snapshot.storiesIn(StoryColumn::unallocated))
        stories.push_back(std::move(ready));
    return stories;
}

EpicStoryPicker::EpicStoryPicker(std::optional<EpicEntry> editing, std::shared_ptr<const WorkSnapshot> snapshot,
    Done done, std::function<void()> cancel, QWidget *parent)
    : QWidget(parent), m_editing(std::move(editing)), m_snapshot(std::move(snapshot)), m_done(std::move(done)),
      m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("epicStoryPicker"));
    setFixedWidth(px(width));
    setFont(QuorlTheme::font(14.4));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString heading = m_editing ? QStringLiteral("Stories \u00b7 ") + QString::fromStdString(m_editing->title)
                                      : QStringLiteral("New epic");
    auto *headingRow = new QWidget(this);
    auto *headingInset = new QHBoxLayout(headingRow);
    headingInset->setContentsMargins(px(19.2), px(16.8), px(19.2), px(9.6));
    auto *title =
        new ElidedLabel(heading, LifecycleStyle::foreground, QuorlTheme::font(18, QFont::DemiBold), headingRow);
    title->setObjectName(QStringLiteral("heading"));
    headingInset->addWidget(title);
    column->addWidget(headingRow);

    if (!m_editing) {
        auto *field = new QWidget(this);
        auto *fieldRow = new QHBoxLayout(field);
        fieldRow->setContentsMargins(px(19.2), 0, px(19.2), px(16.8));
        m_name = new QLineEdit(field);
        m_name->setObjectName(QStringLiteral("name"));
        m_name->setPlaceholderText(QStringLiteral("Name"));
        setAssistiveName(*m_name, QStringLiteral("Name"));
        // The rounded field holds its text off its outline, as the desktop's
        // own entries do; the style alone leaves it touching the edge.
        m_name->setTextMargins(px(6), px(3), px(6), px(3));
        connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_title = text.toStdString(); });
        fieldRow->addWidget(m_name);
        column->addWidget(field);
    }

    auto *countRow = new QWidget(this);
    auto *count = new QHBoxLayout(countRow);
    count->setContentsMargins(px(19.2), 0, px(19.2), px(4.8));
    count->addWidget(
        new ThemedLabel(QStringLiteral("Stories"), LifecycleStyle::mutedForeground, QuorlTheme::font(11), countRow));
    count->addStretch(1);
    m_count = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(11), countRow);
    m_count->setObjectName(QStringLiteral("count"));
    count->addWidget(m_count);
    column->addWidget(countRow);

    auto *listRow = new QWidget(this);
    auto *listInset = new QVBoxLayout(listRow);
    listInset->setContentsMargins(px(9.6), 0, px(9.6), px(9.6));
    auto *frame = new PickerListFrame(listRow);
    auto *frameInset = new QVBoxLayout(frame);
    frameInset->setContentsMargins(1, 1, 1, 1);
    auto *scroll = new PickerListArea(frame);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("storyList"));
    passTabThrough(*scroll, QStringLiteral("Stories"));
    m_rows = scroll->rows();
    m_list = scroll->widget();
    frameInset->addWidget(scroll);
    listInset->addWidget(frame);
    column->addWidget(listRow);

    auto *bar = new ProposalViewParts::Ruled(LifecycleStyle::border, 1, this);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(px(14.4), 12, px(14.4), 12);
    buttons->setSpacing(px(9.6));
    buttons->addStretch(1);
    m_cancelButton = pickerButton(QStringLiteral("Cancel"), "cancel", VerdictButtonStyle::Style::plain, bar);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (m_cancel)
            m_cancel();
    });
    buttons->addWidget(m_cancelButton);
    m_confirm = pickerButton(m_editing ? QStringLiteral("Save") : QStringLiteral("Create"), "confirm",
                             VerdictButtonStyle::Style::good, bar);
    connect(m_confirm, &QPushButton::clicked, this, &EpicStoryPicker::confirm);
    buttons->addWidget(m_confirm);
    column->addWidget(bar);

    redraw();
}

void EpicStoryPicker::setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot)
{
    m_snapshot = std::move(snapshot);
    redraw();
}

void EpicStoryPicker::toggle(const QUuid &story, bool wasTicked)
{
    if (wasTicked)
        std::erase(m_ticked, story);
    else
        m_ticked.push_back(story);
    // Space on a story ticks it as a click does; the row drawn in its place
    // keeps the focus, so that the next Tab goes on from there.
    redrawKeepingFocus(*this, [this] { redraw(); });
}

void EpicStoryPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The epic's own ids are ticked once, when the panel first comes on
    // screen, ids the snapshot no longer holds included.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_editing) {
        m_ticked = m_editing->stories;
        redraw();
    }
    // A popover takes the keys as it opens: what is typed names the new
    // epic, and a list to change starts at its first story (the list's own
    // stop gives way to its rows only once they are laid out).
    if (m_name) {
        m_name->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (int index = 0; index < m_rows->count(); ++index)
        if (auto *row = dynamic_cast<PickerTickRow *>(m_rows->itemAt(index)->widget())) {
            focusControl(*row, Qt::PopupFocusReason);
            return;
        }
}

void EpicStoryPicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_cancel)
            m_cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        confirm();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void EpicStoryPicker::confirm()
{
    if (m_ticked.empty() || !m_done)
        return;
    m_done(m_title, m_ticked);
}

void EpicStoryPicker::redraw()
{
    const std::vector<StoryEntry> stories = offered(m_editing, *m_snapshot);
    m_count->setText(QString::number(m_ticked.size()) + QStringLiteral(" of ") + QString::number(stories.size()));
    ProposalViewParts::emptyLater(*m_rows);
    if (stories.empty()) {
        auto *none = new ThemedLabel(QStringLiteral("No story is ready to build"), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(14.4), m_list);
        none->setObjectName(QStringLiteral("none"));
        none->setContentsMargins(px(14.4), px(14.4), px(14.4), px(14.4));
        m_rows->addWidget(none);
    }
    const QUuid last = stories.empty() ? QUuid() : stories.back().id;
    for (const StoryEntry &story : stories) {
        const bool ticked = std::find(m_ticked.begin(), m_ticked.end(), story.id) != m_ticked.end();
        auto *row = new PickerTickRow(story, ticked, m_list);
        connect(row, &QAbstractButton::clicked, this, [this, id = story.id, ticked] { toggle(id, ticked); });
        m_rows->addWidget(row);
        if (story.id != last) {
            auto *divider = new ProposalViewParts::Ruled(LifecycleStyle::border, pickerDividerOpacity, m_list);
            divider->setObjectName(QStringLiteral("divider"));
            divider->setFixedHeight(1);
            m_rows->addWidget(divider);
        }
    }
    m_scroll->updateGeometry();
    const bool any = !m_ticked.empty();
    m_confirm->setEnabled(any);
    m_confirm->setToolTip(any ? QString() : QStringLiteral("Pick at least one story"));
}

} // namespace quorl
