#include "shell/project_settings/scope_card_view.h"

#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double scopeCardRadius = 10;

QString scopeText(const std::string &text)
{
    return QString::fromStdString(text);
}

QString scopeNames(const std::vector<ScopeChoice> &choices)
{
    QStringList names;
    for (const ScopeChoice &choice : choices)
        names.append(scopeText(choice.name));
    return names.join(QStringLiteral(", "));
}

QLabel *scopeLine(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void scopeColour(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

void scopeRoundedBox(QWidget &widget, const QColor &fill, const QColor &edge)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, scopeCardRadius, scopeCardRadius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

bool scopeNameBlank(const std::string &name)
{
    return ProjectScopes::trimmed(name).empty();
}

} // namespace

ScopeCardView::ScopeCardView(ScopeCard card, QWidget *parent)
    : QWidget(parent), m_card(std::move(card)), m_paths(scopeLine(pathsText(m_card), QuorlTheme::font(14.4, QFont::Normal, true), this)),
      m_tests(scopeLine(testsText(m_card), QuorlTheme::font(14.4), this)),
      m_surfaces(scopeLine(surfacesText(m_card), QuorlTheme::font(14.4), this))
{
    setObjectName(QStringLiteral("scopeCard"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Edit ") + scopeText(m_card.name));
    // The keyboard asks to edit it as a click does.
    announceAsButton(*this, toolTip(), [this] { Q_EMIT clicked(); });
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(17, 14, 17, 14);
    stack->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel *name = scopeLine(scopeText(m_card.name), QuorlTheme::font(15.6, QFont::DemiBold), this);
    name->setWordWrap(false);
    head->addWidget(name, 0, Qt::AlignVCenter);
    auto *kind = new KindTag(m_card.kind == ScopeKind::feature ? QStringLiteral("feature") : QStringLiteral("app"),
                             this);
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(kind, 0, Qt::AlignVCenter);
    head->addStretch(1);
    stack->addLayout(head);
    stack->addWidget(m_paths);
    stack->addWidget(m_tests);
    stack->addWidget(m_surfaces);
    stack->addStretch(1);
    recolour();
}

QString ScopeCardView::pathsText(const ScopeCard &card)
{
    if (card.paths.empty())
        return QStringLiteral("no paths");
    QStringList paths;
    for (const std::string &path : card.paths)
        paths.append(scopeText(path));
    return paths.join(QStringLiteral(", "));
}

QString ScopeCardView::testsText(const ScopeCard &card)
{
    return card.tests.empty() ? QStringLiteral("no tests") : scopeNames(card.tests);
}

QString ScopeCardView::surfacesText(const ScopeCard &card)
{
    return card.surfaces.empty() ? QStringLiteral("no surface of its own")
                                 : QStringLiteral("shows on ") + scopeNames(card.surfaces);
}

void ScopeCardView::recolour()
{
    const QPalette &colours = palette();
    scopeColour(m_paths, LifecycleStyle::mutedForeground.in(colours));
    scopeColour(m_tests, m_card.tests.empty() ? LifecycleStyle::mutedForeground.in(colours)
                                              : LifecycleStyle::foreground.in(colours));
    scopeColour(m_surfaces, LifecycleStyle::mutedForeground.in(colours));
}

void ScopeCardView::paintEvent(QPaintEvent *)
{
    const QPalette &colours = palette();
    const QColor fill = m_hover ? faded(LifecycleStyle::muted.in(colours), 0.4) : LifecycleStyle::card.in(colours);
    scopeRoundedBox(*this, fill, LifecycleStyle::border.in(colours));
}

void ScopeCardView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
}

void ScopeCardView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    update();
}

void ScopeCardView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ScopeCardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

ScopeEditor::ScopeEditor(ScopeCard card, const ProjectScopes &all, QWidget *parent)
    : QWidget(parent), m_card(std::move(card)), m_name(new QLineEdit(this)),
      m_app(new QPushButton(QStringLiteral("App"), this)), m_feature(new QPushButton(QStringLiteral("Feature"), this)),
      m_paths(new QPlainTextEdit(this)), m_save(new QPushButton(QStringLiteral("Save"), this))
{
    setObjectName(QStringLiteral("scopeEditor"));
    setFont(QuorlTheme::font(14.4));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(17, 14, 17, 14);
    stack->setSpacing(10);

    m_name->setObjectName(QStringLiteral("scopeName"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    setAssistiveName(*m_name, QStringLiteral("Name"));
    m_name->setFont(QuorlTheme::font(15.6, QFont::DemiBold));
    m_name->setText(scopeText(m_card.name));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_card.name = text.toStdString();
        changed();
    });
    stack->addWidget(m_name);

    auto *kinds = new QWidget(this);
    auto *kindLine = new QHBoxLayout(kinds);
    kindLine->setContentsMargins(0, 0, 0, 0);
    kindLine->setSpacing(0);
    auto *group = new QButtonGroup(this);
    for (QPushButton *segment : {m_app, m_feature}) {
        segment->setCheckable(true);
        group->addButton(segment);
        kindLine->addWidget(segment);
    }
    // The chosen segment filled, as a segmented control shows it.
    const QPalette &colours = palette();
    kinds->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; padding: 3px 14px; background: transparent; color: %2; }"
                       "QPushButton:checked { background: %3; font-weight: 600; }")
            .arg(LifecycleStyle::border.in(colours).name(QColor::HexArgb),
                 LifecycleStyle::foreground.in(colours).name(), LifecycleStyle::muted.in(colours).name()));
    m_app->setChecked(m_card.kind == ScopeKind::app);
    m_feature->setChecked(m_card.kind == ScopeKind::feature);
    kinds->setToolTip(QStringLiteral("An app is a whole deliverable (ios, api); a feature is a part of the product "
                                     "that can run across apps (week, sign-in)"));
    connect(m_app, &QPushButton::clicked, this, [this] {
        m_card.kind = ScopeKind::app;
        changed();
    });
    connect(m_feature, &QPushButton::clicked, this, [this] {
        m_card.kind = ScopeKind::feature;
        changed();
    });
    stack->addWidget(kinds, 0, Qt::AlignLeft);

    m_paths->setObjectName(QStringLiteral("scopePaths"));
    m_paths->setPlaceholderText(QStringLiteral("packages/ios/**"));
    setAssistiveName(*m_paths, QStringLiteral("Paths"));
    m_paths->setFont(QuorlTheme::font(14.4, QFont::Normal, true));
    m_paths->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_paths->setTabChangesFocus(true);
    QStringList lines;
    for (const std::string &path : m_card.paths)
        lines.append(scopeText(path));
    m_paths->setPlainText(lines.join(QLatin1Char('\n')));
    connect(m_paths, &QPlainTextEdit::textChanged, this, [this] {
        std::vector<std::string> paths;
        for (const QString &line : m_paths->toPlainText().split(QLatin1Char('\n')))
            paths.push_back(line.toStdString());
        // An empty field holds no entries, not one empty one.
        if (paths.size() == 1 && paths.front().empty())
            paths.clear();
        if (paths == m_card.paths)
            return;
        m_card.paths = std::move(paths);
        fitPaths();
        changed();
    });
    stack->addWidget(m_paths);
    fitPaths();

    if (!all.tests.empty())
        stack->addWidget(choices(QStringLiteral("Tests"), all.tests, &ScopeCard::tests));
    if (!all.surfaces.empty())
        stack->addWidget(choices(QStringLiteral("Shows on"), all.surfaces, &ScopeCard::surfaces));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("scopeCancel"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::plain))->apply(*cancel);
    connect(cancel, &QPushButton::clicked, this, &ScopeEditor::cancelled);
    m_save->setObjectName(QStringLiteral("scopeSave"));
    (new VerdictButtonStyle(VerdictButtonStyle::Style::good))->apply(*m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { Q_EMIT saveRequested(m_card); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    stack->addLayout(buttons);
    m_save->setEnabled(!scopeNameBlank(m_card.name));
}

QPushButton *ScopeEditor::kindButton(ScopeKind kind) const
{
    return kind == ScopeKind::app ? m_app : m_feature;
}

QWidget *ScopeEditor::choices(const QString &title, const std::vector<ScopeChoice> &options,
                              std::vector<ScopeChoice> ScopeCard::*field)
{
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *heading = scopeLine(title, QuorlTheme::font(14.4), block);
    scopeColour(heading, LifecycleStyle::mutedForeground.in(palette()));
    column->addWidget(heading);
    auto *boxes = new QWidget(block);
    auto *flow = new WorkspaceFlowLayout(6, boxes);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ScopeChoice &option : options) {
        auto *box = new QCheckBox(scopeText(option.name), boxes);
        box->setObjectName(QStringLiteral("choice ") + option.id.toString(QUuid::WithoutBraces));
        const auto &chosen = m_card.*field;
        box->setChecked(std::any_of(chosen.begin(), chosen.end(),
                                    [&option](const ScopeChoice &entry) { return entry.id == option.id; }));
        connect(box, &QCheckBox::toggled, this, [this, option, field](bool on) {
            auto &entries = m_card.*field;
            std::erase_if(entries, [&option](const ScopeChoice &entry) { return entry.id == option.id; });
            if (on)
                entries.push_back(option);
            changed();
        });
        flow->addWidget(box);
    }
    column->addWidget(boxes);
    return block;
}

void ScopeEditor::changed()
{
    m_save->setEnabled(!scopeNameBlank(m_card.name));
    Q_EMIT edited(m_card);
}

void ScopeEditor::fitPaths()
{
    // From one line to six, then it scrolls.
    const int lines = std::clamp(m_paths->document()->blockCount(), 1, 6);
    const QFontMetrics metrics(m_paths->font());
    const int frame = 2 * (m_paths->frameWidth() + int(m_paths->document()->documentMargin()));
    const QMargins inner = m_paths->contentsMargins();
    m_paths->setFixedHeight(lines * metrics.lineSpacing() + frame + inner.top() + inner.bottom() + 4);
}

void ScopeEditor::paintEvent(QPaintEvent *)
{
    const QPalette &colours = palette();
    scopeRoundedBox(*this, LifecycleStyle::card.in(colours), faded(LifecycleStyle::foreground.in(colours), 0.6));
}

} // namespace quorl
