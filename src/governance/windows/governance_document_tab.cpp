#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/views/conversation_toolbar.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "governance/governance_authoring.h"
#include "governance/governance_document.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_reading.h"
#include "governance/windows/governance_detail.h"
#include "governance/windows/governance_properties.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/governance/governance_readme_notice.h"
#include "platform/theme/governance_tone.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_review_target.h"
#include "registry/views/registry_sync_badge.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "window_kit/text/native_source_editor.h"
#include "workspace/workspace_git_model.h"
#include "workspace_kit/page_bar.h"
#include "workspace_kit/workspace_glass_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

namespace quorl {

namespace {

// A row on a tinted band, as the lock and changes banners are drawn.
class GovernanceBanner final : public QWidget {
public:
    explicit GovernanceBanner(ThemeColour tint) : m_tint(tint)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 8, 20, 8);
        row->setSpacing(8);
    }
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor colour = m_tint.in(palette());
        colour.setAlphaF(0.1);
        QPainter(this).fillRect(rect(), colour);
    }

private:
    ThemeColour m_tint;
};

// The card colour behind the whole detail.
class GovernanceCard final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QuorlTheme::card.in(palette())); }
};

// A line of text under the header, padded like the header's own items.
ThemedLabel *documentTabLine(const char *name, ThemeColour colour, double size, QMargins margins)
{
    auto *line = new ThemedLabel(QString(), colour, QuorlTheme::font(size));
    line->setObjectName(QString::fromLatin1(name));
    line->setWordWrap(true);
    line->setContentsMargins(margins);
    return line;
}

QString documentTabText(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

void GovernanceDetail::buildDocumentTab()
{
    m_documentTab = new GovernanceCard;
    auto *column = new QVBoxLayout(m_documentTab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addHeaderRow(column);
    column->addWidget(GitViewParts::divider());
    addNoticeRows(column);
    addBanners(column);
    column->addWidget(GitViewParts::divider());
    addContent(column);
}

void GovernanceDetail::addHeaderRow(QVBoxLayout *column)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 9, 20, 9);
    header->setSpacing(12);
    // The document's name heads the reading view; the header says what
    // kind of file this is.
    const bool pattern = m_doc->item().kind == GovernanceKind::patterns;
    auto *kind = new QHBoxLayout;
    kind->setSpacing(6);
    kind->addWidget(new SymbolView(pattern ? QStringLiteral("doc.text.magnifyingglass") : QStringLiteral("book.closed"),
                                   14, LifecycleStyle::mutedForeground));
    auto *kindText = new ThemedLabel(pattern ? QStringLiteral("Reusable pattern") : QStringLiteral("Project principle"),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(14));
    kindText->setObjectName(QStringLiteral("kindLabel"));
    kind->addWidget(kindText);
    header->addLayout(kind);
    if (pattern) {
        auto *registryGroup = new QHBoxLayout;
        registryGroup->setSpacing(8);
        m_badge = new RegistrySyncBadge(PatternSyncState::unchecked);
        m_badge->setObjectName(QStringLiteral("syncBadge"));
        registryGroup->addWidget(m_badge);
        m_author = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(12));
        m_author->setObjectName(QStringLiteral("author"));
        registryGroup->addWidget(m_author);
        header->addLayout(registryGroup);
    }
    header->addStretch(1);
    if (pattern) {
        m_registryAction = new WorkspaceGlassAction(QString(), QString(), [this] {
            openReview(RegistryReviewTarget{m_doc->item(), std::nullopt});
        });
        m_registryAction->setObjectName(QStringLiteral("registryAction"));
        m_registryAction->setToolTip(QStringLiteral("Review against the registry copy before anything changes"));
        header->addWidget(m_registryAction);
    }
    // The document actions sit behind the conversation toolbar's own
    // ellipsis, on its plate, so the header reads like the conversation's.
    auto *group = new ConversationToolbarGroup;
    group->setObjectName(QStringLiteral("moreGroup"));
    m_moreButton = new ConversationToolbarIcon(QStringLiteral("ellipsis"), false);
    m_moreButton->setObjectName(QStringLiteral("more"));
    setAssistiveName(*m_moreButton, QStringLiteral("More"));
    m_moreButton->setToolTip(QStringLiteral("More"));
    group->addControl(m_moreButton);
    m_more = new QMenu(this);
    m_more->setObjectName(QStringLiteral("moreMenu"));
    connect(m_more, &QMenu::aboutToShow, this, &GovernanceDetail::refreshMenu);
    connect(m_moreButton, &QAbstractButton::clicked, this, &GovernanceDetail::openMoreMenu);
    header->addWidget(group);
    column->addLayout(header);
}

void GovernanceDetail::openMoreMenu()
{
    m_more->popup(m_moreButton->mapToGlobal(m_moreButton->rect().bottomLeft()));
}

void GovernanceDetail::addModeRow(QVBoxLayout *column)
{
    auto *modes = new QHBoxLayout;
    modes->setContentsMargins(20, 10, 20, 10);
    modes->setSpacing(10);
    m_modePicker = PageBar::segments<Tab>({[this] { return m_tab; }, [this](Tab tab) { setTab(tab); }},
                                          {{Tab::preview, QStringLiteral("Preview")},
                                           {Tab::edit, QStringLiteral("Edit")},
                                           {Tab::details, QStringLiteral("Details")}});
    m_modePicker->setObjectName(QStringLiteral("modePicker"));
    modes->addWidget(m_modePicker);
    auto *warning = new QWidget;
    warning->setObjectName(QStringLiteral("matchWarningRow"));
    auto *warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(4);
    m_warningSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), 12, GitViewParts::orangeText);
    warningRow->addWidget(m_warningSymbol);
    m_warning = new ThemedLabel(QString(), GitViewParts::orangeText, QuorlTheme::font(12));
    m_warning->setObjectName(QStringLiteral("matchWarning"));
    warningRow->addWidget(m_warning);
    m_warningRow = warning;
    modes->addWidget(warning);
    modes->addStretch(1);
    m_changeLabel = new ThemedLabel(QString(), GitViewParts::orangeText, QuorlTheme::font(12));
    m_changeLabel->setObjectName(QStringLiteral("change"));
    modes->addWidget(m_changeLabel);
    m_saveStatus = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(12));
    m_saveStatus->setObjectName(QStringLiteral("saveStatus"));
    modes->addWidget(m_saveStatus);
    column->addLayout(modes);
}

void GovernanceDetail::addNoticeRows(QVBoxLayout *column)
{
    m_readOnly = documentTabLine("readOnly", LifecycleStyle::mutedForeground, 13, {20, 10, 20, 0});
    column->addWidget(m_readOnly);
    m_registryFailure = documentTabLine("registryFailure", LifecycleStyle::mutedForeground, 12, {20, 10, 20, 0});
    // At most two lines of the registry's sentence.
    m_registryFailure->setMaximumHeight(m_registryFailure->fontMetrics().lineSpacing() * 2 + 10);
    column->addWidget(m_registryFailure);
    addModeRow(column);
    if (GovernanceUpdates *updates = m_model ? m_model->services().governanceUpdates.get() : nullptr) {
        m_readme = new GovernanceReadmeNotice(m_project, *updates);
        // The notice's own inset brings its text in line with the rows'.
        auto *readme = new QWidget;
        auto *readmeRow = new QHBoxLayout(readme);
        readmeRow->setContentsMargins(8, 0, 8, 0);
        readmeRow->addWidget(m_readme);
        column->addWidget(readme);
    }
    m_errorRow = new QWidget;
    auto *errors = new QHBoxLayout(m_errorRow);
    errors->setContentsMargins(20, 0, 20, 8);
    errors->setSpacing(10);
    m_error = new ThemedLabel(QString(), GitViewParts::redText, QuorlTheme::font(13));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    errors->addWidget(m_error, 1);
    m_useFile = new QPushButton(QStringLiteral("Use the file's version"));
    m_useFile->setObjectName(QStringLiteral("useFile"));
    m_useFile->setFont(QuorlTheme::font(12));
    connect(m_useFile, &QPushButton::clicked, this, [this] { startDetached(m_doc->reload(true)); });
    errors->addWidget(m_useFile, 0, Qt::AlignTop);
    column->addWidget(m_errorRow);
    m_gitError = documentTabLine("gitError", GitViewParts::redText, 13, {20, 0, 20, 8});
    m_gitError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_gitError);
    m_gitNotice = documentTabLine("gitNotice", GitViewParts::greenText, 13, {20, 0, 20, 8});
    m_gitNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_gitNotice);
}

void GovernanceDetail::addBanners(QVBoxLayout *column)
{
    auto *lock = new GovernanceBanner(GitViewParts::orangeText);
    m_lockBanner = lock;
    m_lockBanner->setObjectName(QStringLiteral("lockBanner"));
    setAssistiveName(*m_lockBanner, QStringLiteral("Locked while Claude writes"));
    auto *working = new QProgressBar;
    working->setRange(0, 0);
    working->setTextVisible(false);
    working->setFixedSize(28, 6);
    lock->row()->addWidget(working);
    lock->row()->addWidget(new SymbolView(QStringLiteral("lock.fill"), 13, GitViewParts::orangeText));
    auto *lockText = new ThemedLabel(QStringLiteral("Claude is working on this document. It is locked until Claude "
                                                    "finishes, and shows each change as the file is written."),
                                     GitViewParts::orangeText, QuorlTheme::font(13));
    lockText->setWordWrap(true);
    lock->row()->addWidget(lockText, 1);
    column->addWidget(m_lockBanner);

    const ThemeColour tone = governanceKindTone(m_doc->item().kind);
    auto *changes = new GovernanceBanner(tone);
    m_changesBanner = changes;
    m_changesBanner->setObjectName(QStringLiteral("changesBanner"));
    changes->row()->addWidget(new SymbolView(QStringLiteral("sparkles"), 13, tone));
    changes->row()->addWidget(
        new ThemedLabel(QStringLiteral("Claude changed this document"), QuorlTheme::ink, QuorlTheme::font(13)), 1);
    m_showChanges = new QPushButton;
    m_showChanges->setObjectName(QStringLiteral("showChanges"));
    m_showChanges->setFont(QuorlTheme::font(12));
    connect(m_showChanges, &QPushButton::clicked, this, [this] {
        m_showingChanges = !m_showingChanges;
        refresh();
    });
    changes->row()->addWidget(m_showChanges);
    auto *done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("changesDone"));
    done->setFont(QuorlTheme::font(12));
    connect(done, &QPushButton::clicked, this, [this] {
        m_showingChanges = false;
        m_doc->setChanges(std::nullopt);
    });
    changes->row()->addWidget(done);
    column->addWidget(m_changesBanner);
}

void GovernanceDetail::addContent(QVBoxLayout *column)
{
    // In the column before anything is put in it, so no page is ever a window.
    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    // The reading place lives with the window, so it outlives each redraw.
    auto *readingViewport = new TranscriptViewport(this);
    readingViewport->followsTail = false;
    m_preview = new GovernanceReading(m_project, *readingViewport,
                                      m_services.conversations ? m_services.conversations->links
                                                               : TranscriptLinkActions{},
                                      m_model->services().clock);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_content->addWidget(m_preview);
    m_editor = new NativeSourceEditor(editorBinding(), QStringLiteral("Markdown content"), false);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_content->addWidget(m_editor);
    // The agent's changes as one fenced "diff" document.
    auto *changesViewport = new TranscriptViewport(this);
    changesViewport->followsTail = false;
    m_changes = new TranscriptView(*changesViewport, TranscriptLinkActions{}, m_model->services().clock, true);
    m_changes->setObjectName(QStringLiteral("changes"));
    m_content->addWidget(m_changes);
    if (m_model) {
        m_properties = new GovernanceProperties(*m_model, m_project, *m_doc, [this] { showMatchingFiles(); });
        auto *details = new QScrollArea;
        passTabThrough(*details, QStringLiteral("Details"));
        details->setObjectName(QStringLiteral("details"));
        details->setWidgetResizable(true);
        details->setFrameShape(QFrame::NoFrame);
        details->setWidget(m_properties);
        m_content->addWidget(details);
    }
}

void GovernanceDetail::refreshRows()
{
    const GovernanceItem &item = m_doc->item();
    const bool locked = m_doc->locked();
    const bool owned = m_doc->owned();
    refreshRegistry();
    m_modePicker->update();

    const bool editable = m_services.registry ? m_services.registry->canEdit(item) : !item.isLinkedToRegistry();
    m_readOnly->setVisible(!editable);
    const bool signedIn = m_services.registry && m_services.registry->account().user().has_value();
    m_readOnly->setText(signedIn ? QStringLiteral("Another author's pattern: read-only here. Copy it as a new pattern "
                                                  "to make your own.")
                                 : QStringLiteral("Sign in as the author to change this pattern, or copy it as a new "
                                                  "pattern."));
    QString failure;
    if (item.registryID && m_services.registry) {
        const auto found = m_services.registry->failures().find(*item.registryID);
        if (found != m_services.registry->failures().end())
            failure = documentTabText(found->second);
    }
    m_registryFailure->setText(failure);
    m_registryFailure->setVisible(!failure.isEmpty());

    const bool noDescription = item.match.empty();
    const bool noCriteria = item.globs.empty() && item.contentMatchCount == 0;
    const ThemeColour warningColour = noDescription ? GitViewParts::redText : GitViewParts::orangeText;
    m_warning->setText(noDescription ? QStringLiteral("No match description") : QStringLiteral("No match criteria"));
    m_warning->setColour(warningColour);
    m_warningSymbol->setColour(warningColour);
    m_warningRow->setVisible(noDescription || noCriteria);
    const std::optional<std::string> pending = change();
    m_changeLabel->setVisible(pending.has_value());
    m_changeLabel->setText(documentTabText(pending.value_or("")));
    m_changeLabel->setToolTip(QString::fromStdString(governanceDocumentPath(item, m_project))
                              + QStringLiteral(" has changes that are not committed"));
    m_saveStatus->setVisible(owned && !locked);
    m_saveStatus->setText(m_doc->isDirty() ? QStringLiteral("Saving\u2026") : QStringLiteral("Saved"));

    m_errorRow->setVisible(m_doc->error().has_value());
    m_error->setText(documentTabText(m_doc->error().value_or("")));
    // Any failure that leaves unsaved edits may be answered by taking the
    // file as it is on disk; a clean draft has nothing to give up.
    m_useFile->setVisible(m_doc->isDirty() && !m_doc->missing());
    m_gitError->setVisible(m_git->error().has_value());
    m_gitError->setText(documentTabText(m_git->error().value_or("")));
    m_gitNotice->setVisible(m_git->notice().has_value());
    m_gitNotice->setText(documentTabText(m_git->notice().value_or("")));
    m_lockBanner->setVisible(locked);
    m_changesBanner->setVisible(m_doc->changes().has_value() && !locked);
    m_showChanges->setText(m_showingChanges ? QStringLiteral("Hide changes") : QStringLiteral("Show changes"));

    if (m_showingChanges && m_doc->changes() && !locked) {
        if (m_shownChanges != *m_doc->changes()) {
            m_shownChanges = *m_doc->changes();
            TranscriptEntry entry;
            entry.id = "changes-" + item.url.string();
            entry.text = ClaudeTranscript::fenced(m_shownChanges, "diff");
            TranscriptViewInput input;
            input.entries = {std::move(entry)};
            input.documentMode = true;
            input.assistantName = QStringLiteral("Assistant");
            m_changes->update(input);
        }
        m_content->setCurrentIndex(2);
    } else {
        const int shown = m_tab == Tab::preview ? 0 : m_tab == Tab::edit ? 1 : 3;
        m_content->setCurrentIndex(shown < m_content->count() ? shown : 0);
    }
    // The preview shows the file as last loaded or saved, not the draft.
    m_preview->showDocument(item, locked ? QStringLiteral("Claude is writing\u2026") : QStringLiteral("Nothing written yet"),
                            owned ? QStringLiteral("Tell Claude what it should capture, or write it under Edit.")
                                  : QStringLiteral("This file has no content."));
    const bool writable = owned && !locked;
    m_editor->refresh(editorBinding(), writable);
    m_editor->textView()->setTextOpacity(writable ? 1.0 : 0.6);
}

void GovernanceDetail::refreshRegistry()
{
    if (!m_badge)
        return;
    const GovernanceItem &item = m_doc->item();
    const PatternSyncState state =
        m_services.registry ? m_services.registry->state(item) : PatternSyncState::unchecked;
    m_badge->setState(state);
    QString author;
    if (item.registryID && m_services.registry) {
        const auto copy = m_services.registry->remote().find(*item.registryID);
        if (copy != m_services.registry->remote().end()) {
            const std::optional<RegistryUser> &user = m_services.registry->account().user();
            author = user && user->userId == copy->second.authorId
                         ? QStringLiteral("Yours")
                         : QStringLiteral("By ") + documentTabText(copy->second.authorName);
            if (copy->second.version != item.version)
                author += QStringLiteral(" \u00b7 registry v%1").arg(copy->second.version);
        }
    }
    m_author->setText(author);
    m_author->setVisible(!author.isEmpty());
    const std::optional<GovernanceRegistryAction> action = governanceRegistryAction(state, mine());
    m_registryAction->setVisible(action.has_value());
    if (action) {
        m_registryAction->setText(action->title);
        m_registryAction->setSymbol(action->symbol);
    }
    m_registryAction->setEnabled(!m_doc->missing() && !m_doc->locked());
}

} // namespace quorl
