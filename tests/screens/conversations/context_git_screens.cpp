#include "app/conversations/conversation_runtime.h"
#include "conversations/views/inspector/conversation_file_diff.h"
#include "conversations/views/inspector/conversation_files.h"
#include "core/quorl_error.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "platform/theme/quorl_theme.h"
#include "screens/inert_openers.h"
#include "screens/screen_catalog.h"
#include "support/views/canned_git_reads.h"
#include "support/views/view_fixture.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

const std::string project = "/home/ada/shop/app";

// The inspector's side panel around the files panel: its width and the
// margin it keeps. It keeps the conversation the panel shows.
class SidePanel final : public QWidget {
public:
    SidePanel(QWidget *inside, std::shared_ptr<ConversationRuntime> runtime) : m_runtime(std::move(runtime))
    {
        setObjectName(QStringLiteral("sidePanel"));
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QuorlTheme::canvas.in(colours));
        setPalette(colours);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(inside);
    }

private:
    std::shared_ptr<ConversationRuntime> m_runtime;
};

ConversationFilesServices services(ViewFixture &fixture, std::shared_ptr<CannedGitReads> reads)
{
    static NoDocuments documents;
    return ConversationFilesServices{std::move(reads), documents, std::make_shared<NoReveal>(), fixture.clock};
}

QWidget *files(ViewFixture &fixture, bool failing)
{
    auto reads = std::make_shared<CannedGitReads>();
    if (failing) {
        reads->onSnapshot = [](const std::string &) -> ConversationGitSnapshot {
            throw QuorlError("fatal: not a git repository (or any of the parent directories): .git\n");
        };
    } else {
        // The project is a sub-folder of its repository, as git names it.
        reads->onSnapshot = [](const std::string &) {
            return ConversationGitSnapshot{"checkout-redesign",
                                           {{"app/src/cart/cart_view.cpp", " M"},
                                            {"app/src/cart/cart_model.cpp", "M "},
                                            {"app/src/cart/cart_total.cpp", "MM"},
                                            {"app/src/cart/coupon_field.cpp", "??"},
                                            {"app/src/cart/old_coupon.cpp", " D"},
                                            {"app/src/cart/price_rules.cpp", "R "},
                                            {"app/tests/cart/cart_view_test.cpp", "UU"}},
                                           "/home/ada/shop", "app/"};
        };
    }
    Conversation record = Conversation::create(Provider::claude, project, fixture.now);
    record.title = "Checkout redesign";
    auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    TranscriptEntries entries;
    for (const std::string path : {"src/cart/cart_view.cpp", "src/cart/cart_model.cpp", "src/cart/cart_total.cpp",
                             "src/cart/coupon_field.cpp", "src/cart/old_coupon.cpp", "src/cart/price_rules.cpp",
                             "tests/cart/cart_view_test.cpp", "README.md", "/home/ada/notes/checkout.md"})
        entries.push_back(editEntry(std::to_string(entries.size()), path.starts_with('/') ? path : project + "/" + path));
    runtime->replace(entries);
    auto *panel = new ConversationFiles(runtime, false, services(fixture, std::move(reads)));
    return new SidePanel(panel, runtime);
}

QWidget *diff(ViewFixture &fixture, bool withDiff)
{
    auto reads = std::make_shared<CannedGitReads>();
    reads->onDiff = [withDiff](const std::string &, bool) -> std::string {
        if (!withDiff)
            return {};
        return "diff --git a/app/src/cart/cart_total.cpp b/app/src/cart/cart_total.cpp\n"
               "index 3f2a9c1..8be04d2 100644\n"
               "--- a/app/src/cart/cart_total.cpp\n"
               "+++ b/app/src/cart/cart_total.cpp\n"
               "@@ -12,9 +12,12 @@ Money CartTotal::sum(const Cart &cart) const\n"
               " {\n"
               "     Money total;\n"
               "     for (const CartLine &line : cart.lines)\n"
               "-        total += line.price * line.quantity;\n"
               "+        total += line.price * line.quantity - line.discount;\n"
               "+    // Coupons apply once, after the lines, never below zero.\n"
               "+    if (cart.coupon)\n"
               "+        total = std::max(Money{}, total - cart.coupon->amount);\n"
               "     return total;\n"
               " }\n";
    };
    return new ConversationFileDiff(project, "src/cart/cart_total.cpp", false, std::move(reads), fixture.clock, {});
}

} // namespace

void addContextGitScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("context");
    catalog.add({area, QStringLiteral("files-statuses"), {400, 800},
                 [](ViewFixture &fixture) { return files(fixture, false); }, false});
    catalog.add({area, QStringLiteral("files-error"), {400, 830},
                 [](ViewFixture &fixture) { return files(fixture, true); }, false});
    catalog.add({area, QStringLiteral("diff-sheet"), {760, 560}, [](ViewFixture &fixture) { return diff(fixture, true); }});
    catalog.add({area, QStringLiteral("diff-sheet-empty"), {760, 560}, [](ViewFixture &fixture) { return diff(fixture, false); }});
}

} // namespace quorl::testing
