#include "lifecycle/views/cards/lifecycle_chips.h"
#include "shell/project_settings/scope_card_view.h"
#include "support/user_input.h"
#include "widgets/style/lifecycle_style.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorl {
namespace {

ScopeChoice scopeViewChoice(const char *name)
{
    return {QUuid::createUuid(), name, ScopeKind::app};
}

TEST(ScopeCardView, WordsEachLineAndMutesWhatIsMissing)
{
    const ScopeChoice web = scopeViewChoice("web");
    const ScopeChoice phone = scopeViewChoice("phone");
    const ScopeChoice unit = scopeViewChoice("unit");
    struct Case {
        ScopeCard card;
        const char *paths;
        const char *tests;
        const char *surfaces;
        const char *kind;
    };
    const std::vector<Case> cases{
        {{QUuid::createUuid(), "api", ScopeKind::app, {}, {}, {}}, "no paths", "no tests", "no surface of its own",
         "app"},
        {{QUuid::createUuid(), "booking", ScopeKind::feature, {"apps/web/**", "api/**"}, {unit}, {web, phone}},
         "apps/web/**, api/**", "unit", "shows on web, phone", "feature"},
    };
    for (const Case &testCase : cases) {
        ScopeCardView view(testCase.card);
        EXPECT_EQ(view.pathsLine()->text(), QString::fromUtf8(testCase.paths));
        EXPECT_EQ(view.testsLine()->text(), QString::fromUtf8(testCase.tests));
        EXPECT_EQ(view.surfacesLine()->text(), QString::fromUtf8(testCase.surfaces));
        EXPECT_EQ(view.findChild<KindTag *>()->shownText(), QString::fromUtf8(testCase.kind));
        EXPECT_EQ(view.toolTip(), QStringLiteral("Edit ") + QString::fromStdString(testCase.card.name));
        const QColor tests = view.testsLine()->palette().color(QPalette::WindowText);
        const QColor expected = testCase.card.tests.empty() ? LifecycleStyle::mutedForeground.in(view.palette())
                                                            : LifecycleStyle::foreground.in(view.palette());
        EXPECT_EQ(tests, expected) << testCase.card.name;
    }
}

TEST(ScopeCardView, AClickAsksToEditAndHoverChangesTheBackground)
{
    ScopeCardView view({QUuid::createUuid(), "api", ScopeKind::app, {}, {}, {}});
    view.resize(300, 140);
    view.show();
    const QImage plain = view.grab().toImage();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.hovered());
    EXPECT_NE(view.grab().toImage(), plain);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.hovered());
    QSignalSpy clicked(&view, &ScopeCardView::clicked);
    testing::mouseClick(&view, Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(clicked.count(), 1);
}

// The keyboard edits a scope as a click does: Tab reaches its card, and
// Return, Enter or Space asks to edit it.
TEST(ScopeCardView, TheKeyboardAsksToEditAsAClickDoes)
{
    ScopeCardView view({QUuid::createUuid(), "api", ScopeKind::app, {}, {}, {}});
    view.resize(300, 140);
    view.show();
    EXPECT_TRUE(view.focusPolicy() & Qt::TabFocus);
    QSignalSpy clicked(&view, &ScopeCardView::clicked);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        testing::keyClick(&view, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Edit api"));
}

TEST(ScopeEditor, EditsTheCardItIsGiven)
{
    const ScopeChoice unit = scopeViewChoice("unit");
    const ScopeChoice e2e = scopeViewChoice("e2e");
    const ScopeChoice smoke = scopeViewChoice("smoke");
    ProjectScopes all;
    all.tests = {unit, e2e, smoke};
    ScopeCard card{QUuid::createUuid(), "web", ScopeKind::app, {}, {e2e}, {}};
    ScopeEditor editor(card, all);
    EXPECT_EQ(editor.findChildren<QCheckBox *>().size(), 3) << "no surfaces, so no Shows on block";
    const auto box = [&editor](const ScopeChoice &choice) {
        return editor.findChild<QCheckBox *>(QStringLiteral("choice ") + choice.id.toString(QUuid::WithoutBraces));
    };
    EXPECT_TRUE(box(e2e)->isChecked());
    box(unit)->click();
    box(smoke)->click();
    box(smoke)->click();
    EXPECT_EQ(editor.card().tests, (std::vector<ScopeChoice>{e2e, unit}));

    struct Name {
        const char *typed;
        bool saves;
    };
    for (const Name &name : {Name{"   \t", false}, Name{" web ", true}, Name{"", false}}) {
        editor.nameField()->selectAll();
        testing::keyClick(editor.nameField(), Qt::Key_Backspace);
        testing::keyClicks(editor.nameField(), QString::fromUtf8(name.typed));
        EXPECT_EQ(editor.saveButton()->isEnabled(), name.saves) << '"' << name.typed << '"';
    }
    testing::keyClicks(editor.nameField(), QStringLiteral("web"));

    editor.pathsField()->setPlainText(QStringLiteral("apps/web/**\n\n  packages/ui/** "));
    EXPECT_EQ(editor.card().paths, (std::vector<std::string>{"apps/web/**", "", "  packages/ui/** "}));
    editor.kindButton(ScopeKind::feature)->click();
    EXPECT_EQ(editor.card().kind, ScopeKind::feature);

    std::vector<ScopeCard> saved;
    QObject::connect(&editor, &ScopeEditor::saveRequested, &editor,
                     [&saved](const ScopeCard &edited) { saved.push_back(edited); });
    editor.saveButton()->click();
    EXPECT_EQ(saved, std::vector<ScopeCard>{editor.card()});
}

TEST(ScopeEditor, OffersOnlyTheChoicesThereAre)
{
    ProjectScopes none;
    ScopeEditor bare({QUuid::createUuid(), "", ScopeKind::app, {}, {}, {}}, none);
    EXPECT_TRUE(bare.findChildren<QCheckBox *>().isEmpty());
    EXPECT_FALSE(bare.saveButton()->isEnabled());
    ProjectScopes surfaces;
    surfaces.surfaces = {scopeViewChoice("web")};
    ScopeEditor shows({QUuid::createUuid(), "", ScopeKind::app, {}, {}, {}}, surfaces);
    EXPECT_EQ(shows.findChildren<QCheckBox *>().size(), 1);
}

} // namespace
} // namespace quorl
