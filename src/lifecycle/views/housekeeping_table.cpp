#include "lifecycle/views/housekeeping_table.h"

#include "lifecycle/views/button_looks.h"
#include "lifecycle/views/lifecycle_style.h"
#include "lifecycle/views/themed_label.h"
#include "platform/quorl_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

constexpr double tableFontSize = 13;

QPushButton *housekeepingButton(const QString &title, VerdictButtonStyle::Style style, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(QuorlTheme::font(12));
    button->setAutoDefault(false);
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

} // namespace

QString HousekeepingTable::statusText(HousekeepingRow::Status status)
{
    switch (status) {
    case HousekeepingRow::Status::proposed:
        return QStringLiteral("Proposed");
    case HousekeepingRow::Status::working:
        return QStringLiteral("Working");
    case HousekeepingRow::Status::toDo:
        return QStringLiteral("To do");
    case HousekeepingRow::Status::done:
        return QStringLiteral("Done");
    }
    return {};
}

HousekeepingTable::HousekeepingTable(std::vector<HousekeepingRow> rows, Decide decide, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("housekeepingTable"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    int column = 0;
    for (const char *head : {"Item", "Where", "Age", "Status"})
        grid->addWidget(new ThemedLabel(QString::fromUtf8(head), LifecycleStyle::mutedForeground,
                                        QuorlTheme::font(11, QFont::DemiBold), this),
                        0, column++);
    grid->setColumnStretch(0, 1);
    int line = 1;
    for (const HousekeepingRow &row : rows) {
        auto *item = new QWidget(this);
        auto *words = new QVBoxLayout(item);
        words->setContentsMargins(0, 0, 0, 0);
        words->setSpacing(2);
        auto *what = new ThemedLabel(QString::fromStdString(row.what), LifecycleStyle::foreground,
                                     QuorlTheme::font(tableFontSize, QFont::Medium), item);
        what->setWordWrap(true);
        words->addWidget(what);
        if (!row.why.empty()) {
            auto *why = new ThemedLabel(QString::fromStdString(row.why), LifecycleStyle::mutedForeground,
                                        QuorlTheme::font(12), item);
            why->setWordWrap(true);
            words->addWidget(why);
        }
        grid->addWidget(item, line, 0);
        grid->addWidget(new ThemedLabel(QString::fromStdString(row.location), LifecycleStyle::mutedForeground,
                                        QuorlTheme::font(12), this),
                        line, 1, Qt::AlignTop);
        grid->addWidget(new ThemedLabel(QString::fromStdString(row.age), LifecycleStyle::mutedForeground,
                                        QuorlTheme::font(12), this),
                        line, 2, Qt::AlignTop);
        grid->addWidget(new ThemedLabel(statusText(row.status), LifecycleStyle::foreground, QuorlTheme::font(12), this),
                        line, 3, Qt::AlignTop);
        if (row.status != HousekeepingRow::Status::done && row.status != HousekeepingRow::Status::working) {
            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(6);
            auto *doIt = housekeepingButton(QStringLiteral("Do it"), VerdictButtonStyle::Style::primary, this);
            doIt->setObjectName(QStringLiteral("doIt"));
            auto *dismiss = housekeepingButton(QStringLiteral("Dismiss"), VerdictButtonStyle::Style::plain, this);
            dismiss->setObjectName(QStringLiteral("dismiss"));
            connect(doIt, &QPushButton::clicked, this, [decide, row] {
                if (decide)
                    decide(row, InputVerdict::doIt);
            });
            connect(dismiss, &QPushButton::clicked, this, [decide, row] {
                if (decide)
                    decide(row, InputVerdict::dismiss);
            });
            buttons->addWidget(doIt);
            buttons->addWidget(dismiss);
            grid->addLayout(buttons, line, 4, Qt::AlignTop);
        }
        ++line;
    }
}

} // namespace quorl
