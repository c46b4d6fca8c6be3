#include "../../registry/fake_registry_service.h"
#include "app/app_log.h"
#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "core/json/json_value.h"
#include "core/workspace_section.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_account.h"
#include "registry/registry_keychain.h"
#include "registry/registry_tokens.h"
#include "shell/help/native_feedback_form.h"
#include "support/refused_opening.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class FeedbackBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

std::string escapedSlashes(std::string text)
{
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 2))
        text.insert(at, 1, '\\');
    return text;
}

class FeedbackFormTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    void SetUp() override
    {
        if (!registry.startFailure().empty())
            GTEST_SKIP() << registry.startFailure();
        root = makeRoot(false);
        root->setSection(WorkspaceSection::planning);
        scriptReceipt("fb-1");
    }

    RegistryConfiguration configuration(const std::string &api) const
    {
        return {"127.0.0.1", "client", "audience", api, "http://localhost:3000/callback", std::nullopt};
    }

    std::unique_ptr<RegistryAccount> account(const std::string &api)
    {
        return std::make_unique<RegistryAccount>(
            configuration(api), RegistryAccount::Services{clock, browser, secrets, &defaults, registry.http(),
                                                          registry.base(), 3000});
    }

    // An account restored from stored tokens, answering /me with `me`.
    std::unique_ptr<RegistryAccount> signedIn(JSONValue me, std::chrono::seconds left = std::chrono::seconds(3600))
    {
        scriptAll({{"GET /api/me", JSONValue::makeObject({{"body", std::move(me)}})}});
        RegistryKeychain(secrets, registryTokenService(configuration(registry.base() + "/api")))
            .save({"access-1", std::string("refresh-1"), clock.now() + left});
        auto made = account(registry.base() + "/api");
        testing::runTask(made->restore());
        return made;
    }

    void scriptAll(std::vector<std::pair<std::string, JSONValue>> extra)
    {
        JSONValue answers = JSONValue::makeObject(
            {{"POST /api/feedback",
              JSONValue::makeObject({{"status", 201}, {"body", JSONValue::makeObject({{"id", receipt}, {"createdAt", "t"}})}})},
             {"POST /moved/feedback",
              JSONValue::makeObject({{"status", 302},
                                     {"headers", JSONValue::makeObject({{"Location", registry.base() + "/api/feedback"}})},
                                     {"body", JSONValue::makeObject()}})},
             {"POST /broken/feedback",
              JSONValue::makeObject({{"status", 500}, {"body", JSONValue::makeObject()}})},
             {"POST /oauth/token", JSONValue::makeObject({{"status", 400}, {"body", JSONValue::makeObject()}})}});
        for (auto &[key, value] : extra)
            answers.set(key, std::move(value));
        registry.script(answers);
    }

    void scriptReceipt(std::string id)
    {
        receipt = std::move(id);
        scriptAll({});
    }

    static void type(NativeFeedbackForm &form, const QString &text)
    {
        form.findChild<QPlainTextEdit *>(QStringLiteral("feedbackNote"))->setPlainText(text);
    }

    static QPushButton *button(const NativeFeedbackForm &form, const char *name)
    {
        return form.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    static QString line(const NativeFeedbackForm &form, const char *name)
    {
        auto *shown = form.findChild<QWidget *>(QString::fromLatin1(name));
        if (!shown || shown->isHidden())
            return {};
        return form.findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Text"))->text();
    }

    static void sendAndWait(NativeFeedbackForm &form)
    {
        QSignalSpy settled(&form, &NativeFeedbackForm::settled);
        button(form, "sendFeedback")->click();
        ASSERT_TRUE(form.sending());
        ASSERT_TRUE(testing::waitUntil([&] { return settled.count() > 0; }));
    }

    std::vector<JSONValue> feedbackRequests() const
    {
        std::vector<JSONValue> found;
        for (const JSONValue &request : registry.requests())
            if (request["target"].string()->ends_with("/feedback"))
                found.push_back(request);
        return found;
    }

    testing::FakeRegistryService registry;
    FeedbackBrowser browser;
    QTemporaryDir folder;
    OwnerFileSecretStore secrets{fs::path(folder.path().toStdString()) / "sign-in.json"};
    QSettings defaults{folder.path() + QStringLiteral("/Quorl.conf"), QSettings::IniFormat};
    std::unique_ptr<AppModel> root;
    std::string receipt;
};

TEST_F(FeedbackFormTest, SaysHowTheNoteTravels)
{
    EXPECT_EQ(NativeFeedbackForm::deliveryLine(nullptr),
              "This build has no registry configuration; save the note as a file instead.");
    RegistryAccount unconfigured(std::nullopt, {clock, browser, secrets, &defaults, registry.http(), {}, 3000});
    EXPECT_EQ(NativeFeedbackForm::deliveryLine(&unconfigured),
              "This build has no registry configuration; save the note as a file instead.");
    EXPECT_EQ(NativeFeedbackForm::deliveryLine(account(registry.base() + "/api").get()),
              "Sent without a Quorl sign-in. Sign in under Settings \u203a Accounts to attach your account.");
    struct UserCase {
        JSONValue me;
        const char *line;
    };
    const std::vector<UserCase> users{
        {JSONValue::makeObject({{"userId", "6f1c2f4e-8d7a-4b7e-9a51-3c2d1e0f9a87"}}), "Sent as you."},
        {JSONValue::makeObject({{"userId", "6f1c2f4e-8d7a-4b7e-9a51-3c2d1e0f9a87"}, {"name", "Ann"}}), "Sent as Ann."},
        {JSONValue::makeObject({{"userId", "6f1c2f4e-8d7a-4b7e-9a51-3c2d1e0f9a87"}, {"name", "Ann"}, {"email", "ann@example.com"}}),
         "Sent as ann@example.com."},
    };
    for (const UserCase &entry : users) {
        const auto person = signedIn(entry.me);
        ASSERT_TRUE(person->user().has_value()) << entry.line << " " << person->error().value_or("no error");
        EXPECT_EQ(NativeFeedbackForm::deliveryLine(person.get()), entry.line);
    }

    NativeFeedbackForm form(*root, &unconfigured);
    type(form, QStringLiteral("Checkout breaks"));
    EXPECT_FALSE(button(form, "sendFeedback")->isEnabled()) << "nothing to send to";
    EXPECT_TRUE(button(form, "saveFeedback")->isEnabled());
    form.send();
    EXPECT_FALSE(form.sending());
    EXPECT_TRUE(feedbackRequests().empty());
}

TEST_F(FeedbackFormTest, SendsTheNoteAndClearsItOnlyOnSuccess)
{
    const auto anonymous = account(registry.base() + "/api");
    NativeFeedbackForm form(*root, anonymous.get());
    type(form, QStringLiteral(" \n  "));
    EXPECT_FALSE(button(form, "sendFeedback")->isEnabled()) << "a note of white space";
    EXPECT_FALSE(button(form, "saveFeedback")->isEnabled());

    type(form, QStringLiteral("  Totals are wrong on a/b  \n"));
    form.setKind(NativeFeedbackForm::Kind::feature);
    root->setSection(WorkspaceSection::tests);
    EXPECT_TRUE(button(form, "sendFeedback")->isEnabled());
    sendAndWait(form);
    ASSERT_EQ(feedbackRequests().size(), 1u);
    const FeedbackSubmission::Client client = FeedbackSubmission::runningClient(std::nullopt);
    EXPECT_EQ(feedbackRequests()[0]["body"].string(),
              escapedSlashes(R"({"client":{"appVersion":")" + client.appVersion + R"(","platform":"linux",)"
                             + R"("platformVersion":")" + client.platformVersion + R"(","view":"tests"},)"
                             + R"("comment":"Totals are wrong on a/b","type":"feature"})"))
        << "the trimmed note, the page as it is sent, no extras for the log left off";
    EXPECT_TRUE(feedbackRequests()[0]["headers"]["authorization"].isNull()) << "signed out";
    form.setPlace([] { return WorkspaceSection::git; });
    type(form, QStringLiteral("From the Git page"));
    sendAndWait(form);
    ASSERT_EQ(feedbackRequests().size(), 2u);
    EXPECT_EQ(JSONValue::decode(*feedbackRequests()[1]["body"].string())["client"]["view"].string(), "git")
        << "the page of the project window in front";
    EXPECT_EQ(line(form, "sentLine"), QStringLiteral("Sent. Reference fb-1."));
    EXPECT_EQ(form.note(), "");
    EXPECT_EQ(form.kind(), NativeFeedbackForm::Kind::feature);
    EXPECT_FALSE(button(form, "sendFeedback")->isEnabled()) << "sending again needs a new note";

    struct FailureCase {
        const char *api;
        const char *start;
    };
    for (const FailureCase &entry : {FailureCase{"/broken", "Not sent: "}, FailureCase{"/moved", "Not sent: "}}) {
        const auto failing = account(registry.base() + entry.api);
        NativeFeedbackForm failed(*root, failing.get());
        type(failed, QStringLiteral("Still broken"));
        sendAndWait(failed);
        const QString shown = line(failed, "failureLine");
        EXPECT_TRUE(shown.startsWith(QString::fromLatin1(entry.start))) << entry.api << ": " << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" Your note is still here."))) << entry.api;
        EXPECT_EQ(failed.note(), "Still broken") << entry.api;
        EXPECT_EQ(line(failed, "sentLine"), QString()) << entry.api;
        button(failed, "sendFeedback")->click();
        EXPECT_EQ(line(failed, "failureLine"), QString()) << "the next send clears the failure as it starts";
        QSignalSpy settled(&failed, &NativeFeedbackForm::settled);
        ASSERT_TRUE(testing::waitUntil([&] { return settled.count() > 0; }));
    }
    // Nobody listens there: the transport's sentence, framed.
    const auto unreachable = account("https://127.0.0.1:9/api");
    NativeFeedbackForm refused(*root, unreachable.get());
    type(refused, QStringLiteral("Where does it go?"));
    sendAndWait(refused);
    EXPECT_TRUE(line(refused, "failureLine").startsWith(QStringLiteral("Not sent: ")));
    EXPECT_EQ(refused.note(), "Where does it go?");
}

TEST_F(FeedbackFormTest, CarriesTheSignInWhenThereIsOneAndTheLogWhenAsked)
{
    const auto person = signedIn(JSONValue::makeObject({{"userId", "6f1c2f4e-8d7a-4b7e-9a51-3c2d1e0f9a87"}, {"email", "ann@example.com"}}));
    NativeFeedbackForm form(*root, person.get());
    type(form, QStringLiteral("With my account"));
    form.findChild<QCheckBox *>(QStringLiteral("includeLog"))->setChecked(true);
    sendAndWait(form);
    ASSERT_EQ(feedbackRequests().size(), 1u);
    EXPECT_EQ(feedbackRequests()[0]["headers"]["authorization"].string(), "Bearer access-1");
    const JSONValue empty = JSONValue::decode(*feedbackRequests()[0]["body"].string());
    EXPECT_TRUE(empty["extras"].isNull()) << "an empty log sends no extras";

    root->log().record("Grant saved for a/b", LogCategory::addOns);
    type(form, QStringLiteral("With the log"));
    sendAndWait(form);
    const JSONValue withLog = JSONValue::decode(*feedbackRequests()[1]["body"].string());
    ASSERT_TRUE(withLog["extras"].string().has_value());
    EXPECT_NE(withLog["extras"].string()->find("Grant saved for a/b"), std::string::npos);

    // A sign-in whose refresh fails sends the note without it.
    const auto expired = signedIn(JSONValue::makeObject({{"userId", "6f1c2f4e-8d7a-4b7e-9a51-3c2d1e0f9a87"}}), std::chrono::seconds(30));
    NativeFeedbackForm anonymous(*root, expired.get());
    type(anonymous, QStringLiteral("Token trouble"));
    sendAndWait(anonymous);
    ASSERT_EQ(feedbackRequests().size(), 3u);
    EXPECT_TRUE(feedbackRequests()[2]["headers"]["authorization"].isNull());
    EXPECT_EQ(line(anonymous, "sentLine"), QStringLiteral("Sent. Reference fb-1."));
}

TEST_F(FeedbackFormTest, SavesTheNoteAsAFile)
{
    const auto anonymous = account(registry.base() + "/api");
    NativeFeedbackForm form(*root, anonymous.get());
    const fs::path file = fs::path(folder.path().toStdString()) / "notes" / "Quorl feedback.txt";
    std::optional<fs::path> chosen;
    form.setFileChooser([&chosen](QWidget *) { return chosen; });
    const auto saveAndWait = [&form] {
        QSignalSpy settled(&form, &NativeFeedbackForm::settled);
        button(form, "saveFeedback")->click();
        return testing::waitUntil([&] { return settled.count() > 0; });
    };
    const auto contents = [&file] {
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    };
    type(form, QStringLiteral("  Line one\nline two \n"));
    button(form, "saveFeedback")->click();
    EXPECT_FALSE(fs::exists(file)) << "a cancelled dialog saves nothing";

    chosen = file;
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(contents(), "Type: Bug\n\nLine one\nline two");
    EXPECT_EQ(line(form, "savedLine"), QStringLiteral("Saved to ") + QString::fromStdString(file.string()));
    EXPECT_EQ(form.note(), "  Line one\nline two \n") << "the editor keeps the note as typed";

    form.findChild<QCheckBox *>(QStringLiteral("includeLog"))->setChecked(true);
    form.setKind(NativeFeedbackForm::Kind::other);
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(contents(), "Type: Other\n\nLine one\nline two\n\n--- app log ---\n") << "an empty log still has its section";
    root->log().record("first", LogCategory::app);
    root->log().record("second", LogCategory::app);
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(contents(), "Type: Other\n\nLine one\nline two\n\n--- app log ---\n" + root->log().tail(200));

    sendAndWait(form);
    type(form, QStringLiteral("after sending"));
    ASSERT_TRUE(saveAndWait());
    EXPECT_FALSE(line(form, "sentLine").isEmpty()) << "a save leaves the receipt";
    EXPECT_FALSE(line(form, "savedLine").isEmpty());

    const fs::path blocker = fs::path(folder.path().toStdString()) / "a file";
    std::ofstream(blocker) << "not a folder";
    chosen = blocker / "inside a file.txt";
    ASSERT_TRUE(saveAndWait());
    EXPECT_FALSE(line(form, "failureLine").isEmpty()) << "the system's sentence, alone";
    EXPECT_FALSE(line(form, "failureLine").startsWith(QStringLiteral("Not sent")));
    EXPECT_FALSE(line(form, "savedLine").isEmpty()) << "the earlier save stays shown";
}

// The window at its smallest, where the form is taller than the view: the
// line a save leaves and the buttons under it are in sight, and the heading
// stays where it was.
// The window opens ready to be typed in: the keyboard is in the note, not
// on the kind of note above it.
TEST_F(FeedbackFormTest, TheWindowOpensWithTheKeyboardInTheNote)
{
    const auto anonymous = account(registry.base() + "/api");
    NativeFeedbackView view(*root, anonymous.get());
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    EXPECT_TRUE(qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(FeedbackFormTest, TheWindowKeepsItsHeadingAndItsButtonsInSightAfterASave)
{
    const auto anonymous = account(registry.base() + "/api");
    NativeFeedbackView view(*root, anonymous.get());
    view.resize(NativeFeedbackView::minimumViewSize);
    view.show();
    NativeFeedbackForm &form = view.form();
    const fs::path file = fs::path(folder.path().toStdString()) / "Quorl feedback.txt";
    form.setFileChooser([&file](QWidget *) { return file; });
    type(form, QStringLiteral("The sheet shows too many buttons."));
    QSignalSpy settled(&form, &NativeFeedbackForm::settled);
    view.findChild<QPushButton *>(QStringLiteral("saveFeedback"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return settled.count() > 0; }));
    // Whole inside each widget it lies in, up to the window.
    const auto inSight = [&view](const QWidget *widget) {
        QRect shown = widget->rect();
        for (const QWidget *at = widget; at != &view; at = at->parentWidget()) {
            shown.translate(at->pos());
            if (!at->parentWidget()->rect().contains(shown))
                return false;
        }
        return widget->isVisible();
    };
    const auto *saved = view.findChild<QWidget *>(QStringLiteral("savedLine"));
    EXPECT_TRUE(testing::waitUntil([&] { return inSight(form.buttonRow()) && inSight(saved); }))
        << "the buttons or the saved line are cut off";
    QApplication::processEvents();
    EXPECT_TRUE(inSight(view.findChild<QWidget *>(QStringLiteral("feedbackTitle")))) << "the heading scrolled away";
    // The choice of the log goes with the next save or send: the line the
    // save left does not push it out of sight.
    EXPECT_TRUE(inSight(view.findChild<QWidget *>(QStringLiteral("includeLog")))) << "the log choice is cut off";
    EXPECT_TRUE(inSight(view.findChild<QWidget *>(QStringLiteral("deliveryLine")))) << "the delivery line is cut off";
}

} // namespace
} // namespace quorl
