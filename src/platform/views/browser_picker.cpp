#include "platform/views/browser_picker.h"

#include "platform/browsers/browser_catalog.h"
#include "platform/views/browser_menus.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

namespace quorl {

namespace {

// The padding inside the button, the arrow's square and the gap the label
// keeps from it, in pixels; the style's own menu button lets its label run
// into the arrow.
constexpr int pickerPadding = 8;
constexpr int pickerArrow = 8;
constexpr int pickerGap = 8;

} // namespace

BrowserPicker::BrowserPicker(BrowserCatalog &catalog, QWidget *parent) : QPushButton(parent), m_catalog(catalog)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, &BrowserPicker::rebuildMenu);
    connect(&m_catalog, &BrowserCatalog::changed, this, [this] {
        updateTitle();
        // An open menu shows the profiles that a forced refresh has read.
        if (menu()->isVisible())
            rebuildMenu();
    });
    updateTitle();
}

std::optional<BrowserChoice> BrowserPicker::choice() const
{
    if (!m_browser)
        return std::nullopt;
    return BrowserChoice{*m_browser, m_profile};
}

void BrowserPicker::setChoice(std::optional<std::string> browser, std::optional<std::string> profile)
{
    m_browser = std::move(browser);
    m_profile = std::move(profile);
    updateTitle();
}

void BrowserPicker::rebuildMenu()
{
    QMenu &entries = *menu();
    entries.clear();
    // A record made on a Mac names its browser by a macOS id; its entry is
    // the same browser's here, and the stored text stays until the person
    // picks another.
    const std::optional<BrowserChoice> current = m_catalog.resolved(choice());
    addBrowserChoices(entries, m_catalog, true,
                      [this, current](QMenu &into, const QString &title, const std::optional<BrowserChoice> &entry) {
                          QAction *action = into.addAction(title);
                          action->setCheckable(true);
                          action->setChecked(entry == current);
                          connect(action, &QAction::triggered, this, [this, entry, on = entry == current] {
                              if (on)
                                  return;
                              setChoice(entry ? std::optional(entry->bundleID) : std::nullopt,
                                        entry ? entry->profile : std::nullopt);
                              Q_EMIT chosen();
                          });
                          return action;
                      });
}

QRect BrowserPicker::arrowRect() const
{
    return {width() - pickerPadding - pickerArrow, (height() - pickerArrow) / 2, pickerArrow, pickerArrow};
}

QRect BrowserPicker::labelRect() const
{
    return rect().adjusted(pickerPadding, 0, -(pickerPadding + pickerArrow + pickerGap), 0);
}

QSize BrowserPicker::sizeHint() const
{
    // The label is cut where it is wider than its room in fractions of a
    // pixel; a width rounded down would leave it a fraction short.
    const int label = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return {pickerPadding + label + pickerGap + pickerArrow + pickerPadding, QPushButton::sizeHint().height()};
}

void BrowserPicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionButton::HasMenu;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, labelRect().width()));
    option.rect = arrowRect();
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, option);
}

void BrowserPicker::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    m_catalog.refresh(false);
}

void BrowserPicker::updateTitle()
{
    setText(QString::fromStdString(m_catalog.label(choice())));
    adjustSize();
}

} // namespace quorl
