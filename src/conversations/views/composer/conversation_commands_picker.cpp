#include "conversations/views/composer/conversation_commands_picker.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/composer/composer_completion.h"
#include "conversations/conversation_references.h"
#include "conversations/views/anchored_popup.h"
#include "conversations/views/composer/composer_editor.h"
#include "core/quorl_error.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/tab_order.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

const QStringList categories{QStringLiteral("Commands"), QStringLiteral("Patterns"), QStringLiteral("Stories"),
                             QStringLiteral("Principles")};

ConversationReference::Kind kindOf(const QString &category)
{
    if (category == QLatin1String("Patterns"))
        return ConversationReference::Kind::pattern;
    if (category == QLatin1String("Stories"))
        return ConversationReference::Kind::story;
    return ConversationReference::Kind::principle;
}

QLabel *textLabel(const QString &text, double size, QFont::Weight weight, ThemeColour colour, const QPalette &palette)
{
    auto *label = new QLabel(text);
    label->setFont(QuorlTheme::font(size, weight));
    label->setWordWrap(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour.in(palette));
    label->setPalette(colours);
    return label;
}

// A clickable row of two wrapping lines. A button measures itself by its
// own text, not by its layout, so a row of wrapped labels would be sized
// for a guessed width and spread the difference between its lines; this
// one asks its layout for the height at the width it is given.
class PickerRow final : public QPushButton {
public:
    using QPushButton::QPushButton;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
};

QIcon symbolIcon(const QString &name, const QPalette &palette)
{
    return QIcon(QPixmap::fromImage(drawSymbol(name, 14, QuorlTheme::ink.in(palette), 2.0)));
}

} // namespace

ConversationCommandsPicker::ConversationCommandsPicker(AppModel &model, ConversationRuntime &runtime,
                                                       ComposerEditorHandle &editor, bool preview, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(&runtime), m_editor(&editor), m_preview(preview),
      m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setText(QStringLiteral("Insert"));
    // In the colour of its label, which the footer mutes.
    m_button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(QStringLiteral("text.badge.plus"), 12,
                                                          m_button->palette().color(QPalette::ButtonText), 2.0))));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    m_button->setFont(QuorlTheme::font(12));
    m_button->setToolTip(QStringLiteral("Insert an agent command or a reference to project content"));
    setAssistiveName(*m_button, QStringLiteral("Insert command or reference"));
    connect(m_button, &QToolButton::clicked, this, &ConversationCommandsPicker::toggle);
    connect(&runtime, &ConversationRuntime::willChange, this, [this] {
        if (showing())
            QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
    });
}

ConversationCommandsPicker::~ConversationCommandsPicker()
{
    delete m_popover;
}

bool ConversationCommandsPicker::showing() const
{
    return m_popover && m_popover->isVisible();
}

QWidget *ConversationCommandsPicker::popover()
{
    buildPopover();
    rebuildRows();
    return m_popover;
}

void ConversationCommandsPicker::toggle()
{
    if (showing()) {
        m_popover->hide();
        return;
    }
    buildPopover();
    readReferences();
    rebuildRows();
    m_popover->showAboveAnchor();
}

void ConversationCommandsPicker::buildPopover()
{
    if (m_popover)
        return;
    m_popover = new AnchoredPopup(m_button, 390);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QuorlTheme::canvas.in(palette));
    palette.setColor(QPalette::WindowText, QuorlTheme::ink.in(palette));
    m_popover->setPalette(palette);
    QVBoxLayout *column = m_popover->column();
    column->addWidget(textLabel(QStringLiteral("Insert into message"), 18, QFont::DemiBold, QuorlTheme::ink, palette));
    column->addWidget(textLabel(QStringLiteral("Commands are agent shortcuts, such as /compact. References point to "
                                               "files or project content. Both are added to your draft for review "
                                               "before you send."),
                                13, QFont::Normal, QuorlTheme::muted, palette));

    auto *segments = new QWidget;
    setAssistiveName(*segments, QStringLiteral("Reference type"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    for (const QString &category : categories) {
        auto *segment = new QToolButton;
        segment->setText(category);
        segment->setCheckable(true);
        segment->setChecked(category == m_category);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(segment, &QToolButton::clicked, this, [this, category] { setCategory(category); });
        segmentRow->addWidget(segment);
        m_segments.push_back(segment);
    }
    column->addWidget(segments);

    auto *files = new QPushButton(symbolIcon(QStringLiteral("doc.badge.plus"), palette),
                                  QStringLiteral("Insert file reference…"));
    connect(files, &QPushButton::clicked, this, &ConversationCommandsPicker::chooseFiles);
    column->addWidget(files, 0, Qt::AlignLeft);

    m_filter = new QLineEdit;
    m_filter->setText(m_search);
    connect(m_filter, &QLineEdit::textChanged, this, &ConversationCommandsPicker::setSearch);
    column->addWidget(m_filter);
    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(6);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    m_error = textLabel(QString(), 12, QFont::Normal, QuorlTheme::muted, palette);
    column->addWidget(m_error);

    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Commands"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(260);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    scroll->setWidget(rows);
    column->addWidget(scroll);
    column->addWidget(textLabel(m_preview ? QStringLiteral("Sample references. Inserts into your draft; nothing is sent.")
                                          : QStringLiteral("Inserts at the caret. References point to project files; "
                                                           "nothing runs until you send."),
                                12, QFont::Normal, QuorlTheme::muted, palette));
}

void ConversationCommandsPicker::setCategory(const QString &category)
{
    m_category = category;
    for (QToolButton *segment : m_segments)
        segment->setChecked(segment->text() == category);
    rebuildRows();
}

void ConversationCommandsPicker::setSearch(const QString &search)
{
    m_search = search;
    if (m_filter && m_filter->text() != search)
        m_filter->setText(search);
    rebuildRows();
}

void ConversationCommandsPicker::readReferences()
{
    if (m_preview) {
        m_references = sampleReferences();
        return;
    }
    if (!m_model || !m_runtime)
        return;
    m_loading = true;
    m_loadError.reset();
    m_readID = QUuid::createUuid();
    auto task = [](QPointer<ConversationCommandsPicker> self, QUuid readID, std::filesystem::path project,
                   std::shared_ptr<ProjectStore> record) -> QCoro::Task<void> {
        std::optional<std::vector<ConversationReference>> read;
        QString failure;
        try {
            QCoro::Task<std::vector<ConversationReference>> reading =
                ConversationReferences::read(std::move(project), std::move(record));
            read = co_await std::move(reading);
        } catch (const QuorlError &error) {
            failure = QString::fromStdString(error.message());
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // A read that outlived its popover, or a newer read, is dropped.
        if (!self || self->m_readID != readID || !self->showing())
            co_return;
        self->m_loading = false;
        if (read)
            self->m_references = std::move(*read);
        else
            self->m_loadError = failure;
        self->rebuildRows();
    };
    startDetached(task(QPointer<ConversationCommandsPicker>(this), m_readID, m_runtime->record().project,
                       m_model->record(*m_runtime)));
}

void ConversationCommandsPicker::rebuildRows()
{
    if (!m_rows || !m_runtime)
        return;
    emptyLayout(*m_rows);
    const QPalette palette = m_popover->palette();
    m_filter->setPlaceholderText(QStringLiteral("Filter ") + m_category.toLower());
    // The placeholder goes once there is text; the name stays.
    setAssistiveName(*m_filter, m_filter->placeholderText());
    m_progress->setVisible(m_loading);
    m_error->setVisible(m_loadError.has_value());
    m_error->setText(m_loadError.value_or(QString()));
    auto addRow = [&](const QString &title, const QString &detail, const QString &insertion) {
        auto *row = new PickerRow;
        // The row's texts only show: a screen reader hears its name.
        setAssistiveName(*row, title);
        setAssistiveDescription(*row, detail);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 3px 0; }"));
        auto *lines = new QVBoxLayout(row);
        // Clear of the focus ring, which runs along the row's inner edge.
        lines->setContentsMargins(FocusRing::clearance, 3, FocusRing::clearance, 3);
        lines->setSpacing(2);
        QLabel *first = textLabel(title, 14, QFont::DemiBold, QuorlTheme::ink, palette);
        QLabel *second = textLabel(detail, 12, QFont::Normal, QuorlTheme::muted, palette);
        first->setAttribute(Qt::WA_TransparentForMouseEvents);
        second->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(first);
        lines->addWidget(second);
        // A button's own policy holds it to its size hint: no narrower than
        // a long description's preferred line, which would widen the whole
        // list past its edge, and no taller than that line's height, which
        // would cut the lines the description wraps into at the list's width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        row->setSizePolicy(policy);
        connect(row, &QPushButton::clicked, this, [this, insertion] { insert(insertion); });
        m_rows->addWidget(row);
    };
    auto note = [&](const QString &text) {
        m_rows->addWidget(textLabel(text, 13, QFont::Normal, QuorlTheme::muted, palette));
    };
    if (m_category == QLatin1String("Commands")) {
        if (m_runtime->commands().empty())
            note(QStringLiteral("No provider commands loaded. Reconnect a Claude conversation to discover project and "
                                "built-in commands."));
        for (const JSONValue &command : m_runtime->commands()) {
            const auto name = command["name"].string();
            if (!name)
                continue;
            const QString text = QString::fromStdString(*name);
            if (!text.contains(m_search, Qt::CaseInsensitive))
                continue;
            addRow(QLatin1Char('/') + text, QString::fromStdString(command["description"].string().value_or("")),
                   QLatin1Char('/') + text + QLatin1Char(' '));
        }
    } else {
        const ConversationReference::Kind kind = kindOf(m_category);
        int shown = 0;
        for (const ConversationReference &reference : m_references) {
            const QString name = QString::fromStdString(reference.name);
            const QString path = QString::fromStdString(reference.path);
            if (reference.kind != kind
                || (!m_search.isEmpty() && !name.contains(m_search, Qt::CaseInsensitive)
                    && !path.contains(m_search, Qt::CaseInsensitive)))
                continue;
            addRow(name, path, QString::fromStdString(reference.insertion()) + QLatin1Char(' '));
            ++shown;
        }
        if (shown == 0 && !m_loading)
            note(m_search.isEmpty() ? QStringLiteral("No ") + m_category.toLower() + QStringLiteral(" found in this project.")
                                    : QStringLiteral("No matching references."));
    }
    m_rows->addStretch(1);
}

void ConversationCommandsPicker::chooseFiles()
{
    if (!m_runtime)
        return;
    const QStringList files =
        QFileDialog::getOpenFileNames(m_popover, QString(), QString::fromStdString(m_runtime->record().project));
    if (files.isEmpty())
        return;
    QStringList lines;
    for (const QString &file : files)
        lines.append(QStringLiteral("File: ") + QFileInfo(file).absoluteFilePath());
    insert(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void ConversationCommandsPicker::insert(const QString &text)
{
    QPlainTextEdit *editor = m_editor ? m_editor->editor.data() : nullptr;
    if (editor && editor->isVisible() && editor->window()) {
        editor->window()->activateWindow();
        editor->setFocus(Qt::OtherFocusReason);
    }
    if (editor && editor->isVisible() && editor->hasFocus())
        editor->insertPlainText(text);
    else if (m_runtime)
        m_runtime->setDraft(m_runtime->draft() + text.toStdString());
    if (m_popover)
        m_popover->hide();
}

} // namespace quorl
