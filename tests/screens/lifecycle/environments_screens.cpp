#include "lifecycle/views/bars/disk_bar.h"
#include "screens/screen_catalog.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

class Backdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

EnvironmentDisk disk(std::vector<EnvironmentDisk::Part> parts)
{
    EnvironmentDisk made;
    for (const auto &part : parts)
        made.totalKB += part.kb;
    made.parts = std::move(parts);
    return made;
}

QWidget *bars()
{
    auto *page = new Backdrop;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(18);
    column->addWidget(new DiskBar(disk({{"node_modules", 2'400'000}})));
    column->addWidget(new DiskBar(disk({{"node_modules", 1'900'000},
                                        {".build", 1'100'000},
                                        {"Pods", 620'000},
                                        {"assets", 240'000},
                                        {"other", 90'000}})));
    column->addWidget(new DiskBar(disk({{"node_modules", 1'600'000},
                                        {"DerivedData", 1'200'000},
                                        {".git", 700'000},
                                        {"vendor", 400'000},
                                        {"docs", 150'000},
                                        {"other", 80'000},
                                        {"empty", 0}})));
    column->addStretch();
    return page;
}

} // namespace

void addEnvironmentsScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("environments"), QStringLiteral("disk-bars"), {1040, 180},
                 [](ViewFixture &) { return bars(); }});
}

} // namespace quorl::testing
