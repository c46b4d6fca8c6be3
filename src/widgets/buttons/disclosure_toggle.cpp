#include "widgets/buttons/disclosure_toggle.h"

#include "widgets/style/assistive_roles.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace quorl {

DisclosureToggle::DisclosureToggle(QLabel *title, ThemeColour chevron, QWidget *details, QWidget *parent)
    : QAbstractButton(parent), m_mark(new SymbolView(QStringLiteral("chevron.right"), 12, chevron, this))
{
    announceAsDisclosure(*this, QString());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_mark);
    title->setParent(this);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title);
    row->addStretch(1);
    connect(this, &QAbstractButton::toggled, this, [this, shown = QPointer<QWidget>(details)](bool open) {
        m_mark->setTurn(open ? 90 : 0);
        if (shown)
            shown->setVisible(open);
    });
}

QSize DisclosureToggle::sizeHint() const
{
    return layout()->sizeHint();
}

} // namespace quorl
