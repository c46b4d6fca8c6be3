#include "lifecycle/pages/workspace_search.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/text/search_fold.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "platform/desktop/document_opener.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/first_field.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace quorl {

namespace {

QString searchText(const std::string &text)
{
    return QString::fromStdString(text);
}

// A result: the whole rectangle takes the click; a document's is a card.
class SearchResultButton final : public QAbstractButton {
public:
    SearchResultButton(bool card, QWidget *parent) : QAbstractButton(parent), m_card(card)
    {
        setCursor(Qt::PointingHandCursor);
        // Narrower than its text where the list is: a button would not be.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(4);
    }

    QBoxLayout &column() const { return *static_cast<QBoxLayout *>(layout()); }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_card)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, QuorlTheme::card.in(palette()));
    }

private:
    bool m_card;
};

QLabel *searchLabel(const QString &text, ThemeColour colour, const QFont &font, const QString &name, QWidget *parent)
{
    auto *label = new ThemedLabel(text, colour, font, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A name as long as the person made it would push the results past the
// window's edge: it gives up its tail instead, and the tooltip holds it
// whole.
ElidedLabel *searchName(const QString &text, ThemeColour colour, const QFont &font, const QString &name,
                        QWidget *parent)
{
    auto *label = new ElidedLabel(text, colour, font, parent);
    label->setObjectName(name);
    label->setToolTip(text);
    return label;
}

// A line of a result, which lets the pointer through to the result: the
// result holds the tooltip.
ElidedLabel *inResult(ElidedLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setToolTip(QString());
    return label;
}

} // namespace

WorkspaceSearchSheet::WorkspaceSearchSheet(const WorkspaceDocument &document,
                                           const std::optional<std::filesystem::path> &project,
                                           TranscriptViewport &viewport, Clock &clock, DocumentOpener &documents,
                                           std::function<void()> close)
    : GitSheet(std::move(close))
{
    setObjectName(QStringLiteral("searchReadingSheet"));
    setFixedSize(WorkspaceSearch::sheetSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 18, 18, 18);
    header->addWidget(searchName(searchText(document.name), QuorlTheme::ink, QuorlTheme::font(20, QFont::DemiBold),
                                 QStringLiteral("documentName"), this),
                      1);
    auto *open = new QPushButton(QStringLiteral("Open file"), this);
    open->setObjectName(QStringLiteral("openFile"));
    connect(open, &QPushButton::clicked, this, [&documents, file = document.url, project] {
        if (project)
            documents.openInProject(file, *project);
        else
            documents.open(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
    });
    header->addWidget(open);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, [this] { dismiss(); });
    header->addWidget(done);
    column->addLayout(header);
    auto *pane = new TranscriptView(viewport, TranscriptLinkActions{}, clock, true, this);
    pane->setObjectName(QStringLiteral("documentText"));
    TranscriptEntry entry;
    entry.id = document.url.string();
    entry.text = document.content;
    TranscriptViewInput input;
    input.entries = {std::move(entry)};
    input.documentMode = true;
    input.assistantName = QStringLiteral("Assistant");
    if (project)
        input.imageRoots = {*project};
    pane->update(input);
    column->addWidget(pane, 1);
}

WorkspaceSearch::WorkspaceSearch(AppModel &model, DocumentOpener &documents, QWidget *parent)
    : QWidget(parent), m_model(&model), m_documents(documents), m_viewport(new TranscriptViewport(this))
{
    setObjectName(QStringLiteral("workspaceSearch"));
    m_viewport->followsTail = false;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    QWidget *field = PageBar::search(QStringLiteral("Search patterns, principles and conversations…"),
                                     {[this] { return m_query; }, [this](QString text) { setQuery(std::move(text)); }},
                                     searchWidth);
    field->setObjectName(QStringLiteral("searchField"));
    toolbar->row().addWidget(field);
    for (const std::string &kind : kinds) {
        QWidget *toggle = PageBar::toggle(searchText(kind) + QLatin1Char('s'),
                                          {[this, kind] { return shows(kind); },
                                           [this, kind](bool shown) { setShown(kind, shown); }});
        toggle->setObjectName(QStringLiteral("show") + searchText(kind));
        toolbar->row().addWidget(toggle);
    }
    toolbar->row().addStretch(1);
    column->addWidget(toolbar);

    auto *scroll = new QScrollArea(this);
    passTabThrough(*scroll, QStringLiteral("Search results"));
    scroll->setObjectName(QStringLiteral("searchResults"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 0);
    m_list = new QVBoxLayout;
    m_list->setSpacing(12);
    outer->addLayout(m_list);
    outer->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // A renamed conversation, or one more of them, shows at once.
    refreshAfterChanges(model, *this, [this] { redraw(); });
    redraw();
}

WorkspaceSearch::~WorkspaceSearch() = default;

void WorkspaceSearch::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusFirstField(*this);
}

std::string WorkspaceSearch::label(const WorkspaceDocument &document)
{
    return document.kind == WorkspaceDocument::Kind::principle ? "Principle" : "Pattern";
}

WorkspaceSearch::Results WorkspaceSearch::results(const std::vector<WorkspaceDocument> &documents,
                                                  const RuntimeList &conversations, const QString &query,
                                                  const std::set<std::string> &excluded)
{
    Results found;
    if (query.isEmpty())
        return found;
    // Folded once: a query pasted may be long.
    const QString folded = searchFolded(query);
    for (const WorkspaceDocument &document : documents)
        if (!excluded.contains(label(document)) && document.matchesFolded(folded))
            found.documents.push_back(document);
    if (excluded.contains("Conversation"))
        return found;
    for (const auto &runtime : conversations)
        if (runtime && searchFolded(runtime->record().title).contains(folded))
            found.conversations.push_back(runtime);
    return found;
}

void WorkspaceSearch::showCatalog(const WorkspaceSnapshot &snapshot)
{
    m_catalog = snapshot.documents;
    redraw();
}

void WorkspaceSearch::setQuery(QString query)
{
    m_query = std::move(query);
    redraw();
}

void WorkspaceSearch::setShown(const std::string &kind, bool shown)
{
    if (shown)
        m_excluded.erase(kind);
    else
        m_excluded.insert(kind);
    redraw();
}

void WorkspaceSearch::read(const WorkspaceDocument &document)
{
    if (m_sheet)
        m_sheet->reject();
    const std::optional<std::filesystem::path> project = m_model ? m_model->project() : std::nullopt;
    Clock &clock = m_model->services().clock;
    m_sheet = sheetDialog(this, QStringLiteral("searchSheet"), [&](std::function<void()> close) {
        return new WorkspaceSearchSheet(document, project, *m_viewport, clock, m_documents, std::move(close));
    });
    m_sheet->open();
}

void WorkspaceSearch::redraw()
{
    if (!m_model)
        return;
    const Results found = results(m_catalog, m_model->projectConversations(), m_query, m_excluded);
    std::vector<std::string> keys;
    for (const WorkspaceDocument &document : found.documents)
        keys.push_back(document.url.string() + '\n' + document.name);
    for (const auto &runtime : found.conversations)
        keys.push_back(runtime->id().toString().toStdString() + '\n' + runtime->record().title);
    if (m_query.isEmpty())
        keys = {hint};
    if (m_drawn && keys == m_shownKeys)
        return;
    m_drawn = true;
    m_shownKeys = keys;
    // The list may be redrawn from inside one of its own clicks.
    if (m_shown) {
        m_list->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = new QWidget;
    m_shown->setObjectName(QStringLiteral("resultList"));
    auto *rows = new QVBoxLayout(m_shown);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    if (m_query.isEmpty()) {
        rows->addWidget(searchLabel(QString::fromLatin1(hint), SystemColours::secondary, QuorlTheme::font(14),
                                    QStringLiteral("searchHint"), m_shown));
    }
    for (const WorkspaceDocument &document : found.documents) {
        auto *card = new SearchResultButton(true, m_shown);
        card->setObjectName(QStringLiteral("documentResult"));
        setAssistiveName(*card, searchText(document.name));
        card->setToolTip(searchText(document.name));
        card->column().addWidget(inResult(searchName(searchText(document.name), QuorlTheme::ink,
                                                          QuorlTheme::font(18, QFont::Medium),
                                                          QStringLiteral("resultName"), card)));
        card->column().addWidget(
            inResult(searchName(searchText(label(document) + " \u00b7 " + document.url.filename().string()),
                                     SystemColours::secondary, QuorlTheme::font(14), QStringLiteral("resultKind"), card)));
        connect(card, &QAbstractButton::clicked, this, [this, document] { read(document); });
        rows->addWidget(card);
    }
    for (const auto &runtime : found.conversations) {
        auto *row = new SearchResultButton(false, m_shown);
        row->setObjectName(QStringLiteral("conversationResult"));
        const QString title = searchText(runtime->record().title);
        setAssistiveName(*row, title);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *symbol = new SymbolView(QStringLiteral("bubble.left"), 14, QuorlTheme::ink, row);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(symbol);
        row->setToolTip(title);
        line->addWidget(
            inResult(searchName(title, QuorlTheme::ink, QuorlTheme::font(15.6), QStringLiteral("resultName"), row)), 1);
        row->column().addLayout(line);
        const QUuid id = runtime->id();
        // Leaving the section takes the page away: only the model is used.
        connect(row, &QAbstractButton::clicked, this, [model = m_model, id] {
            if (!model)
                return;
            model->navigate(WorkspaceSection::conversations);
            if (model)
                model->select(id);
        });
        rows->addWidget(row);
    }
    m_list->addWidget(m_shown);
}

} // namespace quorl
