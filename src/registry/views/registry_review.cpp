#include "registry/views/registry_review.h"

#include "app/detached_task.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "platform/views/plain_message_box.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/views/registry_account_line.h"
#include "registry/views/registry_review_metadata.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/long_text_label.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/binding.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace {

// Orange as words on the window's background.
constexpr ThemeColour reviewOrangeText = QuorlTheme::adaptive("#a84f00", "#ffb340");

QLabel *reviewLabel(const QString &text, ThemeColour colour, const QFont &font)
{
    auto *label = new ThemedLabel(text, colour, font);
    label->setWordWrap(true);
    return label;
}

QLabel *reviewSelectable(ThemeColour colour)
{
    QLabel *label = reviewLabel(QString(), colour, QuorlTheme::font(13));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QWidget *reviewRow(std::initializer_list<QWidget *> parts, int spacing)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *part : parts) {
        if (part)
            layout->addWidget(part);
        else
            layout->addStretch(1);
    }
    return row;
}

TranscriptEntries reviewEntries(std::string id, std::string text)
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.text = std::move(text);
    return {std::move(entry)};
}

TranscriptViewOptions reviewDocumentOptions()
{
    TranscriptViewOptions options;
    options.documentMode = true;
    options.assistantName = QStringLiteral("Assistant");
    return options;
}

// The registry copy's markdown body; the whole content when its
// frontmatter cannot be split.
std::string reviewRemoteBody(const std::string &content)
{
    try {
        return GovernanceStore::parts(QByteArray::fromStdString(content)).body;
    } catch (const std::exception &) {
        return content;
    }
}

} // namespace

RegistryReview::RegistryReview(std::filesystem::path project, RegistryReviewTarget target, Saved saved,
                               Services services, QWidget *parent)
    : QDialog(parent), m_project(std::move(project)), m_target(std::move(target)), m_saved(std::move(saved)),
      m_services(services), m_localViewport(new TranscriptViewport(this)),
      m_remoteViewport(new TranscriptViewport(this))
{
    setObjectName(QStringLiteral("registryReview"));
    setWindowTitle(QStringLiteral("Registry"));
    setModal(true);
    build();
    connect(&m_services.library, &RegistryLibrary::changed, this, &RegistryReview::redraw);
    connect(&m_services.library.account(), &RegistryAccount::changed, this, &RegistryReview::redraw);
    redraw();
}

RegistryReview::~RegistryReview() = default;

void RegistryReview::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    setFont(QuorlTheme::font(16));

    m_heading = reviewLabel(QString(), QuorlTheme::ink, QuorlTheme::font(24, QFont::DemiBold));
    m_heading->setObjectName(QStringLiteral("reviewHeading"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &RegistryReview::reject);
    column->addWidget(reviewRow({m_heading, nullptr, m_cancel}, 8));

    // The title and the byline hold the registry's text, of any length.
    m_title = new LongTextLabel(QuorlTheme::ink, QuorlTheme::font(18, QFont::DemiBold));
    column->addWidget(m_title);
    m_account = new RegistryAccountLine(m_services.library.account(), std::nullopt);
    column->addWidget(m_account);
    m_byline = new LongTextLabel(QuorlTheme::muted, QuorlTheme::font(16));
    column->addWidget(m_byline);

    m_notes = new QWidget;
    auto *notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(6);
    m_versionLine = reviewLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13));
    notes->addWidget(m_versionLine);
    auto *mark = new QLabel;
    mark->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("exclamationmark.triangle"), 13,
                                                  SystemColours::orange.in(palette()), devicePixelRatioF())));
    m_warningText = reviewLabel(QString(), reviewOrangeText, QuorlTheme::font(13));
    m_warning = reviewRow({mark, m_warningText}, 6);
    static_cast<QHBoxLayout *>(m_warning->layout())->setStretch(1, 1);
    notes->addWidget(m_warning);
    column->addWidget(m_notes);

    m_columns = new QWidget;
    auto *columns = new QHBoxLayout(m_columns);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    const auto side = [this](QWidget *&frame, QLabel *&heading, RegistryReviewMetadata *&metadata,
                             TranscriptView *&text, TranscriptViewport &viewport) {
        frame = new QWidget;
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        heading = reviewLabel(QString(), QuorlTheme::ink, QuorlTheme::font(14, QFont::DemiBold));
        layout->addWidget(heading);
        metadata = new RegistryReviewMetadata({}, {}, {}, {});
        layout->addWidget(metadata);
        text = new TranscriptView(viewport, TranscriptLinkActions{}, m_services.clock, true);
        layout->addWidget(text, 1);
    };
    side(m_localColumn, m_localHeading, m_localMetadata, m_localText, *m_localViewport);
    side(m_remoteColumn, m_remoteHeading, m_remoteMetadata, m_remoteText, *m_remoteViewport);
    m_localColumn->setObjectName(QStringLiteral("localColumn"));
    m_remoteColumn->setObjectName(QStringLiteral("registryColumn"));
    columns->addWidget(m_localColumn, 1);
    columns->addWidget(m_remoteColumn, 1);
    column->addWidget(m_columns, 1);

    m_visibilityRow = new QWidget;
    auto *visibility = new QVBoxLayout(m_visibilityRow);
    visibility->setContentsMargins(0, 0, 0, 0);
    visibility->setSpacing(6);
    auto *segments = new QWidget;
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segmentRow->addWidget(reviewLabel(QStringLiteral("Visibility"), QuorlTheme::ink, QuorlTheme::font(13)));
    segmentRow->addSpacing(8);
    // The page bar's segmented control, whose chosen segment stands out in
    // both appearances.
    m_visibilityChoice = PageBar::segments(
        Binding<std::string>{[this] { return m_visibility; },
                             [this](const std::string &value) { setVisibility(value); }},
        PageBar::Options<std::string>{{"public", QStringLiteral("Public")}, {"private", QStringLiteral("Private")}});
    m_visibilityChoice->setObjectName(QStringLiteral("visibilityChoice"));
    setAssistiveName(*m_visibilityChoice, QStringLiteral("Visibility"));
    segmentRow->addWidget(m_visibilityChoice);
    segmentRow->addStretch(1);
    segments->setFixedWidth(270);
    visibility->addWidget(segments);
    m_visibilityNote = reviewLabel(QString(), QuorlTheme::muted, QuorlTheme::font(13));
    visibility->addWidget(m_visibilityNote);
    column->addWidget(m_visibilityRow);

    m_errorText = reviewSelectable(SystemColours::redText);
    m_errorText->setObjectName(QStringLiteral("reviewError"));
    column->addWidget(m_errorText);
    m_noticeText = reviewSelectable(reviewOrangeText);
    m_noticeText->setObjectName(QStringLiteral("reviewNotice"));
    column->addWidget(m_noticeText);

    m_check = new QPushButton(QStringLiteral("Check publication"));
    m_allow = new QPushButton(QStringLiteral("Allow another publish…"));
    m_pendingRow = reviewRow({reviewLabel(QStringLiteral("A previous publication needs checking."), reviewOrangeText,
                                          QuorlTheme::font(16)),
                              nullptr, m_check, m_allow},
                             8);
    connect(m_check, &QPushButton::clicked, this, [this] { startDetached(recover()); });
    connect(m_allow, &QPushButton::clicked, this, [this] {
        if (confirm(QStringLiteral("Allow another publication attempt?"),
                    QStringLiteral("First check My patterns on the website. If the earlier publication succeeded, "
                                   "recover it instead. This only clears the pending check; it does not publish "
                                   "anything."),
                    QStringLiteral("Allow another publish")))
            forgetPending();
    });
    column->addWidget(m_pendingRow);

    m_takeNote = reviewLabel(QStringLiteral("Taking the registry version replaces this local pattern’s content and "
                                            "shared metadata. Local matching rules are preserved."),
                             QuorlTheme::muted, QuorlTheme::font(13));
    column->addWidget(m_takeNote);

    auto *progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(16, 6);
    m_progress = progress;
    m_website = new QPushButton(QStringLiteral("View on website"));
    m_delete = new QPushButton(QStringLiteral("Delete from registry…"));
    m_take = new QPushButton;
    m_publish = new QPushButton;
    m_publish->setDefault(true);
    connect(m_website, &QPushButton::clicked, this, &RegistryReview::openWebsite);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (confirm(QStringLiteral("Delete this pattern from the registry?"),
                    QStringLiteral("The pattern will no longer be available on the website or for download. Local "
                                   "working copies are retained."),
                    QStringLiteral("Delete from registry")))
            startDetached(remove());
    });
    connect(m_take, &QPushButton::clicked, this, [this] { startDetached(install()); });
    connect(m_publish, &QPushButton::clicked, this, [this] { startDetached(publish()); });
    column->addWidget(reviewRow({m_progress, m_website, m_delete, nullptr, m_take, m_publish}, 8));
    // The publish layout is as tall as its rows; extra height goes below them.
    column->addStretch(0);
    m_column = column;
}

RegistryReviewShape RegistryReview::shape() const
{
    RegistryReviewInputs in;
    in.item = m_target.item;
    in.remote = m_remote;
    const RegistryLibrary &library = m_services.library;
    if (m_target.item && m_target.item->registryID) {
        const auto cached = library.remote().find(*m_target.item->registryID);
        if (cached != library.remote().end())
            in.cached = cached->second;
    }
    if (const std::optional<RegistryUser> &user = library.account().user())
        in.userId = user->userId;
    if (m_target.item)
        in.syncState = library.state(*m_target.item);
    in.visibility = m_visibility;
    in.error = m_error;
    in.busy = m_busy;
    in.pending = m_pending;
    return registryReviewShape(in);
}

void RegistryReview::redraw()
{
    const RegistryReviewShape s = shape();
    const auto text = [](const std::optional<std::string> &value) {
        return value ? QString::fromStdString(*value) : QString();
    };
    m_heading->setText(QString::fromStdString(s.heading));
    m_cancel->setEnabled(s.cancelEnabled);
    m_title->setWrappedText(text(s.title));
    m_title->setVisible(s.title.has_value());
    m_account->setLabel(s.accountLabel ? std::optional<QString>(text(s.accountLabel)) : std::nullopt);
    m_account->setVisible(m_account->showsSomething());
    m_byline->setWrappedText(text(s.byline));
    m_byline->setVisible(s.byline.has_value());

    m_notes->setVisible(s.publishing && (s.versionLine || s.descriptionWarning));
    m_versionLine->setText(text(s.versionLine));
    m_versionLine->setVisible(s.versionLine.has_value());
    m_warningText->setText(text(s.descriptionWarning));
    m_warning->setVisible(s.descriptionWarning.has_value());

    m_columns->setVisible(!s.publishing);
    m_column->setStretch(m_column->count() - 1, s.publishing ? 1 : 0);
    m_localColumn->setVisible(s.localColumn);
    if (s.localColumn) {
        const GovernanceItem &item = *m_target.item;
        m_localHeading->setText(QStringLiteral("Local · v%1").arg(item.version));
        m_localMetadata->set(item.name, item.summary, item.match, item.categories);
        m_localText->update(reviewEntries("local", item.content), 0, reviewDocumentOptions());
    }
    m_remoteColumn->setVisible(s.remoteColumn);
    if (s.remoteColumn) {
        const RegistryPattern &copy = *m_remote;
        m_remoteHeading->setText(QStringLiteral("Registry · v%1").arg(copy.version));
        m_remoteMetadata->set(copy.name, copy.description.value_or(""), copy.match.value_or(""),
                              copy.categories.value_or(std::vector<std::string>{}));
        m_remoteText->update(reviewEntries("remote-" + std::to_string(copy.version), reviewRemoteBody(*copy.content)),
                             0, reviewDocumentOptions());
    }

    m_visibilityRow->setVisible(s.visibilityPicker);
    m_visibilityChoice->update();
    m_visibilityNote->setText(QString::fromStdString(s.visibilityNote));
    m_errorText->setText(text(m_error));
    m_errorText->setVisible(m_error.has_value());
    m_noticeText->setText(text(m_notice));
    m_noticeText->setVisible(m_notice.has_value());
    m_pendingRow->setVisible(s.pendingRow);
    m_check->setEnabled(s.pendingButtonsEnabled);
    m_allow->setEnabled(s.pendingButtonsEnabled);
    m_takeNote->setVisible(s.takeNote);

    m_progress->setVisible(s.progress);
    const auto place = [](QPushButton *button, const RegistryReviewButton &state) {
        button->setVisible(state.shown);
        button->setEnabled(state.enabled);
        button->setText(QString::fromStdString(state.title));
    };
    place(m_website, s.website);
    place(m_delete, s.remove);
    place(m_take, s.takeOrAdd);
    place(m_publish, s.publish);

    if (!m_layoutKnown || m_layoutPublishing != s.publishing) {
        m_layoutKnown = true;
        m_layoutPublishing = s.publishing;
        if (s.publishing) {
            setMinimumSize(560, 0);
            setMaximumSize(560, QWIDGETSIZE_MAX);
            resize(560, sizeHint().height());
        } else {
            setMinimumSize(720, 520);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            resize(920, 680);
        }
    } else if (s.publishing) {
        resize(560, sizeHint().height());
    }
    Q_EMIT redrawn();
}

void RegistryReview::setVisibility(const std::string &visibility)
{
    if (visibility == m_visibility)
        return;
    m_visibility = visibility;
    redraw();
}

void RegistryReview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loadStarted)
        startDetached(load());
}

void RegistryReview::reject()
{
    // A running operation keeps the window: its outcome must be seen.
    if (m_busy)
        return;
    QDialog::reject();
}

void RegistryReview::fail(const std::exception &error)
{
    m_error = error.what();
}

bool RegistryReview::confirm(const QString &title, const QString &message, const QString &action)
{
    PlainMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box.setInformativeText(message);
    QPushButton *yes = box.addButton(action, QMessageBox::DestructiveRole);
    // Return keeps what would be lost, as Escape does; left to itself the
    // box would make the first button of its row the default.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    return box.clickedButton() == yes;
}

QPushButton *RegistryReview::button(const QString &title) const
{
    for (QPushButton *each : findChildren<QPushButton *>())
        if (each->text() == title && each->isVisibleTo(this))
            return each;
    return nullptr;
}

} // namespace quorl
