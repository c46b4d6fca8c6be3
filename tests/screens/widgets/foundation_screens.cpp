#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "screens/screen_catalog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace quorl::testing {

namespace {

// A swatch that resolves its theme colour when it paints, as every view does.
class Swatch final : public QWidget {
public:
    Swatch(ThemeColour colour, QWidget *parent) : QWidget(parent), m_colour(colour) { setFixedSize(44, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QuorlTheme::border.in(palette()));
        painter.setBrush(m_colour.in(palette()));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    ThemeColour m_colour;
};

// A symbol drawn in the ink colour of the palette it is painted with.
class SymbolGrid final : public QWidget {
public:
    SymbolGrid(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name)) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(2, 2), drawSymbol(m_name, 20, QuorlTheme::ink.in(palette()), devicePixelRatioF()));
    }

private:
    QString m_name;
};

QLabel *label(const QString &text, QFont font, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setObjectName(name);
    return label;
}

// A page on the canvas colour laid out as a grid.
QGridLayout *gridPage(QMargins margins, int columnSpacing, int rowSpacing)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(margins);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    return grid;
}

QWidget *colours()
{
    QGridLayout *grid = gridPage({24, 24, 24, 24}, 16, 8);
    QWidget *root = grid->parentWidget();
    const auto table = QuorlTheme::colours();
    const int rows = int(table.size() + 1) / 2;
    for (int index = 0; index < int(table.size()); ++index) {
        const auto &[name, colour] = table[index];
        const int row = index % rows;
        const int column = index / rows * 3;
        grid->addWidget(new Swatch(colour, root), row, column);
        const QString text = QString::fromLatin1(name);
        grid->addWidget(label(text, QuorlTheme::font(14, QFont::Medium), root, text), row, column + 1);
        const QString values = QColor::fromRgb(colour.light).name() + QLatin1String(" / ")
                               + QColor::fromRgb(colour.dark).name();
        grid->addWidget(label(values, QuorlTheme::font(13, QFont::Normal, true), root), row, column + 2);
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(rows, 1);
    return root;
}

QWidget *faces(bool mono)
{
    QGridLayout *grid = gridPage({24, 20, 24, 20}, 24, 2);
    QWidget *root = grid->parentWidget();
    const std::pair<QFont::Weight, const char *> weights[] = {
        {QFont::Normal, "regular"}, {QFont::Medium, "medium"}, {QFont::DemiBold, "semibold"}, {QFont::Bold, "bold"}};
    for (int size = 11; size <= 25; ++size) {
        const int row = size - 11;
        for (int column = 0; column < 4; ++column) {
            const auto &[weight, word] = weights[column];
            const QString text = QStringLiteral("Quorl %1 %2").arg(size).arg(QLatin1String(word));
            grid->addWidget(label(text, QuorlTheme::font(size, weight, mono), root,
                                  QStringLiteral("%1-%2").arg(size).arg(QLatin1String(word))),
                            row, column);
        }
    }
    grid->setRowStretch(15, 1);
    return root;
}

QWidget *symbols()
{
    QGridLayout *grid = gridPage({24, 24, 24, 24}, 10, 6);
    QWidget *root = grid->parentWidget();
    const QStringList names = SymbolTable::bundled().names();
    // Enough columns that every row keeps its 24-point symbol whole.
    const int columns = 5;
    const int rows = int(names.size() + columns - 1) / columns;
    for (int index = 0; index < int(names.size()); ++index) {
        const int row = index % rows;
        const int column = index / rows * 2;
        grid->addWidget(new SymbolGrid(names[index], root), row, column);
        grid->addWidget(label(names[index], QuorlTheme::font(13), root, names[index]), row, column + 1);
    }
    for (int column = 1; column < columns * 2; column += 2)
        grid->setColumnStretch(column, 1);
    grid->setRowStretch(rows, 1);
    return root;
}

} // namespace

void addFoundationScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("foundation");
    catalog.add({area, QStringLiteral("colours"), {760, 360}, [](ViewFixture &) { return colours(); }});
    catalog.add({area, QStringLiteral("fonts-proportional"), {1100, 440}, [](ViewFixture &) { return faces(false); }});
    catalog.add({area, QStringLiteral("fonts-monospaced"), {1240, 400}, [](ViewFixture &) { return faces(true); }});
    catalog.add({area, QStringLiteral("symbols"), {1500, 720}, [](ViewFixture &) { return symbols(); }, false});
}

} // namespace quorl::testing
