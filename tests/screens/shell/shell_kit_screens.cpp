#include "platform/watching/inotify_file_watching.h"
#include "screens/background_page.h"
#include "screens/screen_catalog.h"
#include "shell/documents/log_document.h"
#include "shell/documents/log_tail.h"
#include "shell/documents/native_document.h"
#include "support/views/view_fixture.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/text_find_bar.h"
#include "window_kit/text/markdown_blocks_text.h"
#include "workspace_kit/page_bar.h"
#include "workspace_kit/workspace_flow_layout.h"
#include "workspace_kit/workspace_navigation.h"
#include "workspace_kit/workspace_notice.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <fstream>

namespace quorl::testing {

namespace {

// A value the scene's controls are bound to, kept by the bindings.
template<typename T>
Binding<T> held(QWidget *, T value)
{
    auto stored = std::make_shared<T>(std::move(value));
    return {[stored] { return *stored; }, [stored](T next) { *stored = std::move(next); }};
}

QWidget *pageBar()
{
    auto *page = new BackgroundPage;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(PageBar::search(QStringLiteral("Search stories"), held(page, QStringLiteral("gate")), 220, {}, page));
    row->addWidget(PageBar::segments<int>(held(page, 1),
                                          {{0, QStringLiteral("Board")}, {1, QStringLiteral("List")},
                                           {2, QStringLiteral("Timeline")}},
                                          page));
    row->addWidget(PageBar::choice<int>(held(page, 0),
                                        {{0, QStringLiteral("By epic")}, {1, QStringLiteral("By stage")}}, page));
    row->addWidget(PageBar::filter(held(page, std::optional<QString>()), QStringLiteral("Any kind"),
                                   QStringList{QStringLiteral("Idea"), QStringLiteral("Finding")}, page));
    row->addWidget(PageBar::toggle(QStringLiteral("Done"), held(page, true), page));
    row->addWidget(PageBar::toggle(QStringLiteral("Mine"), held(page, false), page));
    row->addStretch(1);
    column->addLayout(row);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    second->addWidget(PageBar::note(QStringLiteral("checkmark.circle"), QStringLiteral("12 stories · 1,204 tests"),
                                    QStringLiteral("Counted now"), page));
    second->addStretch(1);
    second->addWidget(PageBar::action(QStringLiteral("Run gate"), QStringLiteral("checkmark.shield"), {}, page));
    QWidget *disabled = PageBar::action(QStringLiteral("Merge"), QStringLiteral("arrow.triangle.branch"), {}, page);
    disabled->setEnabled(false);
    second->addWidget(disabled);
    second->addWidget(PageBar::icon(QStringLiteral("arrow.up"), QStringLiteral("Move up"), std::nullopt, {}, page));
    second->addWidget(PageBar::icon(QStringLiteral("stop.fill"), QStringLiteral("Stop"),
                                    LifecycleStyle::red.in(ColourScheme::light), {}, page));
    second->addWidget(PageBar::newButton(QStringLiteral("New story"), {}, page));
    column->addLayout(second);

    // The filter's menu as it shows open: any, a separator, the options.
    auto *menu = new QMenu(page);
    menu->setWindowFlags(Qt::Widget);
    QAction *any = menu->addAction(QStringLiteral("Any kind"));
    any->setCheckable(true);
    any->setChecked(true);
    menu->addSeparator();
    for (const char *option : {"Idea", "Finding"})
        menu->addAction(QString::fromUtf8(option))->setCheckable(true);
    auto *menuRow = new QHBoxLayout;
    menuRow->addSpacing(463);
    menuRow->addWidget(menu, 0, Qt::AlignTop);
    menuRow->addStretch(1);
    column->addLayout(menuRow);
    column->addStretch(1);
    return page;
}

// The strip on the header's colour, as the header draws it.
class HeaderBand final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::header.in(palette()));
    }
};

QWidget *tabStrip()
{
    auto *page = new BackgroundPage;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    const WorkspaceNavigation::Counts counts{
        {WorkspaceSection::planning, {3, 10, "3 waiting on you · 10 items"}},
        {WorkspaceSection::stories, {0, 1234, "1,234 stories"}},
        {WorkspaceSection::tests, {12, 40, "12 failing"}},
        {WorkspaceSection::principles, {2, 8, "8 principles"}},
    };
    for (const int width : {1000, 480}) {
        auto *band = new HeaderBand;
        auto *inner = new QHBoxLayout(band);
        inner->setContentsMargins(8, 4, 8, 4);
        auto *strip = new WorkspaceNavigation(held(page, WorkspaceSection::coverage), counts,
                                              LifecycleStyle::headerText.in(ColourScheme::light),
                                              LifecycleStyle::header.in(ColourScheme::light), band);
        inner->addWidget(strip);
        band->setFixedWidth(width);
        column->addWidget(band, 0, Qt::AlignLeft);
    }
    column->addWidget(new WorkspaceNotice(QStringLiteral("This conversation offers no slash commands yet. They appear "
                                                         "once Claude has started in it and said what it can do."),
                                          page));
    auto *chips = new QWidget(page);
    auto *flow = new WorkspaceFlowLayout(8, chips);
    for (const char *text : {"Phone", "Tablet", "Desktop browser", "Simulator", "Release build", "Nightly"}) {
        QWidget *chip = PageBar::toggle(QString::fromUtf8(text), held(page, false), chips);
        flow->addWidget(chip);
    }
    chips->setFixedWidth(360);
    column->addWidget(chips);
    column->addStretch(1);
    return page;
}

QWidget *markdownBlocks()
{
    auto *page = new BackgroundPage;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(new MarkdownBlocksText(
        QStringLiteral("## Plan for the release\n"
                       "The gate runs **every test** of the scope, with `npm test` as the runner and "
                       "[the notes](https://example.com/notes) beside it.\n"
                       "- Build the page bar\n"
                       "  1. the face and buttons\n"
                       "  2. the value controls, which take a little longer than the face and wrap here\n"
                       "- Land the strip\n"
                       "\n"
                       "| Step | Owner | State |\n"
                       "|---|---|---|\n"
                       "| Parse | developer | done |\n"
                       "| Render | coordinator | ~~waiting~~ running |\n"),
        15.6, nullptr, page));
    column->addStretch(1);
    return page;
}

QWidget *documentWindow(ViewFixture &fixture)
{
    static InotifyFileWatching watching;
    const std::filesystem::path file = fixture.projectRoot / "release-notes.md";
    std::filesystem::create_directories(fixture.projectRoot);
    const std::string original = "# Release notes\n\nThe page bar lines up its controls on one face.\n";
    std::ofstream(file, std::ios::binary) << original;
    auto *document = new NativeDocument(file, QByteArray::fromStdString(original),
                                        {watching, fixture.clock, {}, {}, {}, {}});
    document->textView()->moveCursor(QTextCursor::End);
    document->textView()->insertPlainText(QStringLiteral("Edited here, not yet saved.\n"));
    std::ofstream(file, std::ios::app) << "Another program added this line.\n";
    document->checkDisk();
    document->findBar().open();
    document->findBar().field().setText(QStringLiteral("page bar"));
    document->findBar().findNext();
    return document;
}

// A development server's log past the shown limit: the window opens at its
// end and says that the beginning is left out.
QWidget *logWindow(ViewFixture &fixture)
{
    static InotifyFileWatching watching;
    const std::filesystem::path file = fixture.projectRoot / "dev-server.log";
    std::filesystem::create_directories(fixture.projectRoot);
    {
        std::ofstream log(file, std::ios::binary);
        for (int request = 0; static_cast<std::int64_t>(log.tellp()) < LogTail::shownLimit + 512 * 1024; ++request)
            log << "12:04:" << (request % 60 < 10 ? "0" : "") << request % 60 << " GET /basket/" << request
                << " 200 in 3 ms\n";
        log << "12:05:00 ready on http://localhost:3010\n";
    }
    auto *window = new LogDocument(file, watching, fixture.clock);
    for (int turn = 0; turn < 100000 && !window->isSettled(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return window;
}

} // namespace

void addShellKitScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("shell-kit");
    catalog.add({area, QStringLiteral("page-bar"), {900, 240}, [](ViewFixture &) { return pageBar(); }});
    catalog.add({area, QStringLiteral("tab-strip"), {1040, 330}, [](ViewFixture &) { return tabStrip(); }});
    catalog.add({area, QStringLiteral("markdown-blocks"), {620, 420}, [](ViewFixture &) { return markdownBlocks(); }});
    catalog.add({area, QStringLiteral("document-window"), {760, 400},
                 [](ViewFixture &fixture) { return documentWindow(fixture); }});
    catalog.add({area, QStringLiteral("log-window"), {760, 400},
                 [](ViewFixture &fixture) { return logWindow(fixture); }});
}

} // namespace quorl::testing
