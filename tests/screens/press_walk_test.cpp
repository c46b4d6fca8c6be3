#include "screens/screen_catalog.h"
#include "screens/screen_rendering.h"
#include "widgets/layout/layout_emptying.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quorl::testing {
namespace {

// How a row is drawn anew when one of its buttons is pressed: `row` is the
// row's layout, `first` the window's first control.
using Rebuild = std::function<void(QLayout &row, QWidget &first)>;

// A window with a button above a row of three, each of which draws the row
// anew as `rebuild` does, as a view draws its rows anew after a change.
class RebuildingRow final : public QWidget {
public:
    explicit RebuildingRow(Rebuild rebuild) : m_rebuild(std::move(rebuild))
    {
        auto *column = new QVBoxLayout(this);
        m_first = new QPushButton(QStringLiteral("Above"), this);
        column->addWidget(m_first);
        m_row = new QHBoxLayout;
        column->addLayout(m_row);
        fill();
    }

private:
    void fill()
    {
        for (const char *name : {"One", "Two", "Three"}) {
            auto *button = new QPushButton(QLatin1String(name), this);
            m_row->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this] {
                m_rebuild(*m_row, *m_first);
                fill();
            });
        }
    }

    Rebuild m_rebuild;
    QPushButton *m_first = nullptr;
    QHBoxLayout *m_row = nullptr;
};

// Every item of the row deleted without a word to the kit.
void deleteRow(QLayout &row)
{
    while (QLayoutItem *item = row.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

TEST(PressWalk, FailsASceneWhoseRebuildDropsTheFocusAndPassesTheKitsRebuild)
{
    struct Case {
        const char *name;
        Rebuild rebuild;
        // What the walk says of the scene; none where it passes.
        const char *fault;
    };
    const std::vector<Case> cases = {
        {"kit", [](QLayout &row, QWidget &) { emptyLayoutLater(row); }, nullptr},
        {"kit-at-once", [](QLayout &row, QWidget &) { emptyLayout(row); }, nullptr},
        {"dropped",
         [](QLayout &row, QWidget &) {
             if (QWidget *focused = QApplication::focusWidget())
                 focused->clearFocus();
             emptyLayout(row);
         },
         "pressing “One” leaves the focus on nothing"},
        {"to-first",
         [](QLayout &row, QWidget &first) {
             first.setFocus(Qt::OtherFocusReason);
             deleteRow(row);
         },
         "pressing “One” leaves the focus on the window's first control “Above”, though it still stands"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir output;
        ScreenCatalog catalog;
        catalog.add({QStringLiteral("rebuilds"), QLatin1String(c.name), {240, 80},
                     [rebuild = c.rebuild](ViewFixture &) { return new RebuildingRow(rebuild); }});
        const ScreenRun run = renderScreens(catalog, output.path(), {}, {}, true);
        if (!c.fault) {
            EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(run.failures.size(), 1);
        EXPECT_TRUE(run.failures.first().contains(QLatin1String("fails its presses")))
            << run.failures.first().toStdString();
        EXPECT_TRUE(run.failures.first().contains(QString::fromUtf8(c.fault))) << run.failures.first().toStdString();
    }
}

} // namespace
} // namespace quorl::testing
