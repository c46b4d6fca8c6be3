#include "lifecycle/pages/planning/new_item_popup.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/peeks/popover_place.h"
#include "widgets/peeks/window_shape.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/binding.h"
#include "workspace_kit/page_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {
namespace {

constexpr double newItemMargin = 16.8;
constexpr double newItemRadius = 12;

QPushButton *newItemButton(const QString &title, const char *name, VerdictButtonStyle::Style style)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(QuorlTheme::font(13));
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

bool newItemBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

NewItemPopup::NewItemPopup(std::function<void()> create, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_create(std::move(create))
{
    setObjectName(QStringLiteral("newItemPopup"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(int(std::lround(width)));
    setFont(QuorlTheme::font(15.6));
    auto *column = new QVBoxLayout(this);
    const int margin = int(std::lround(newItemMargin));
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    column->addWidget(new ThemedLabel(QStringLiteral("New item"), LifecycleStyle::foreground,
                                      QuorlTheme::font(18, QFont::DemiBold)));

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("newItemTitle"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    setAssistiveName(*m_title, QStringLiteral("Title"));
    connect(m_title, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        if (m_create)
            m_create();
    });
    column->addWidget(m_title);

    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("newItemDescription"));
    m_description->setPlaceholderText(QStringLiteral("Description: what changes, for whom, and why"));
    setAssistiveName(*m_description, QStringLiteral("Description"));
    m_description->setTabChangesFocus(true);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { fitDescription(); });
    column->addWidget(m_description);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(int(std::lround(14.4)));
    grid->setVerticalSpacing(int(std::lround(9.6)));
    const auto label = [](const QString &text) {
        return new ThemedLabel(text, LifecycleStyle::mutedForeground, QuorlTheme::font(13));
    };
    m_becomesChoice = PageBar::segments(
        Binding<std::optional<ItemShape>>{[this] { return m_becomes; },
                                          [this](std::optional<ItemShape> value) { setBecomes(value); }},
        PageBar::Options<std::optional<ItemShape>>{{std::nullopt, QStringLiteral("Pending")},
                                                   {ItemShape::story, QStringLiteral("A story")},
                                                   {ItemShape::epic, QStringLiteral("An epic")}});
    m_becomesChoice->setObjectName(QStringLiteral("newItemBecomes"));
    setAssistiveName(*m_becomesChoice, QStringLiteral("Becomes"));
    m_prototypeChoice = PageBar::segments(
        Binding<PrototypeWish>{[this] { return m_prototype; }, [this](PrototypeWish value) { setPrototype(value); }},
        PageBar::Options<PrototypeWish>{{PrototypeWish::optional, QStringLiteral("Optional")},
                                        {PrototypeWish::required, QStringLiteral("Required")},
                                        {PrototypeWish::none, QStringLiteral("None")}});
    m_prototypeChoice->setObjectName(QStringLiteral("newItemPrototype"));
    setAssistiveName(*m_prototypeChoice, QStringLiteral("Prototype"));
    m_becomesHelp = new ThemedLabel({}, LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    m_prototypeHelp = new ThemedLabel({}, LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    for (QLabel *help : {m_becomesHelp, m_prototypeHelp})
        help->setWordWrap(true);
    grid->addWidget(label(QStringLiteral("Becomes")), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_becomesChoice, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_becomesHelp, 1, 1);
    grid->addWidget(label(QStringLiteral("Prototype")), 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_prototypeChoice, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_prototypeHelp, 3, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_error = new ThemedLabel({}, LifecycleStyle::destructive, QuorlTheme::font(11));
    m_error->setObjectName(QStringLiteral("newItemError"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->hide();
    column->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *note = new ThemedLabel(QStringLiteral("The planner starts when you start the discussion."),
                                 LifecycleStyle::mutedForeground, QuorlTheme::font(11));
    actions->addWidget(note, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    QPushButton *cancel = newItemButton(QStringLiteral("Cancel"), "cancelNewItem", VerdictButtonStyle::Style::plain);
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });
    actions->addWidget(cancel, 0, Qt::AlignVCenter);
    m_add = newItemButton(QStringLiteral("Add item"), "addItem", VerdictButtonStyle::Style::good);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_create)
            m_create();
    });
    actions->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addLayout(actions);
    fitDescription();
    refresh();
}

QString NewItemPopup::title() const
{
    return m_title->text();
}

QString NewItemPopup::description() const
{
    return m_description->toPlainText();
}

void NewItemPopup::clear()
{
    m_title->clear();
    m_description->clear();
    m_becomes.reset();
    m_prototype = PrototypeWish::optional;
    setError(std::nullopt);
    refresh();
}

void NewItemPopup::setError(const std::optional<QString> &error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    adjustSize();
}

void NewItemPopup::setWriting(bool writing)
{
    m_writing = writing;
    refresh();
}

void NewItemPopup::setTitle(const QString &title)
{
    m_title->setText(title);
}

void NewItemPopup::setDescription(const QString &description)
{
    m_description->setPlainText(description);
}

void NewItemPopup::setBecomes(std::optional<ItemShape> becomes)
{
    m_becomes = becomes;
    refresh();
}

void NewItemPopup::setPrototype(PrototypeWish prototype)
{
    m_prototype = prototype;
    refresh();
}

// Return reaches the form only from controls that do not take it
// themselves (the title submits, the description starts a line): on the
// Becomes and Prototype choices it adds the item, as the default button of
// a sheet does; on Cancel or Add item it presses the focused one.
void NewItemPopup::keyPressEvent(QKeyEvent *event)
{
    const bool returned = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!returned || event->modifiers() & ~Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *pressed = focused && (focused == m_add || focused->objectName() == QStringLiteral("cancelNewItem"))
                               ? focused
                               : m_add;
    if (pressed->isEnabled())
        pressed->click();
    event->accept();
}

void NewItemPopup::showUnder(QWidget &anchor)
{
    showPopoverUnder(*this, anchor, 4);
    m_title->setFocus();
}

QString NewItemPopup::trimmedTitle(const QString &title)
{
    qsizetype start = 0;
    qsizetype end = title.size();
    while (start < end && newItemBlank(title[start]))
        ++start;
    while (end > start && newItemBlank(title[end - 1]))
        --end;
    return title.mid(start, end - start);
}

QString NewItemPopup::becomesHelpText(const std::optional<ItemShape> &becomes)
{
    if (!becomes)
        return QStringLiteral("The planner proposes what it becomes");
    return *becomes == ItemShape::story ? QStringLiteral("It becomes one story; the planner proposes its name")
                                        : QStringLiteral("It becomes an epic; the planner proposes its stories");
}

QString NewItemPopup::prototypeHelpText(PrototypeWish prototype)
{
    switch (prototype) {
    case PrototypeWish::optional:
        break;
    case PrototypeWish::required:
        return QStringLiteral(
            "The planner shows a prototype, and you approve its direction, before it proposes the outcome");
    case PrototypeWish::none:
        return QStringLiteral("No prototype: words are enough for this one");
    }
    return QStringLiteral("The planner prototypes where a picture settles a question");
}

void NewItemPopup::refresh()
{
    m_becomesHelp->setText(becomesHelpText(m_becomes));
    m_prototypeHelp->setText(prototypeHelpText(m_prototype));
    m_becomesChoice->setToolTip(m_becomesHelp->text());
    m_prototypeChoice->setToolTip(m_prototypeHelp->text());
    m_becomesChoice->update();
    m_prototypeChoice->update();
    m_add->setEnabled(!m_writing && !trimmedTitle(m_title->text()).isEmpty());
}

// Three lines at first, growing with the text up to eight.
void NewItemPopup::fitDescription()
{
    const QFontMetricsF metrics(m_description->font());
    int lines = 0;
    for (QTextBlock block = m_description->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 3, 8);
    const double frame = m_description->frameWidth() * 2 + m_description->document()->documentMargin() * 2;
    m_description->setFixedHeight(int(std::ceil(metrics.lineSpacing() * lines + frame)));
}

QPainterPath NewItemPopup::outline() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), newItemRadius, newItemRadius);
    return shape;
}

void NewItemPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintWindowShape(painter, outline(), LifecycleStyle::card.in(palette()), LifecycleStyle::border.in(palette()));
}

void NewItemPopup::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    clipWindowToShape(*this, outline());
}

} // namespace quorl
