#include "conversations/conversation_aura_state.h"
#include "conversations/views/conversation_working_glow.h"
#include "platform/theme/quorl_theme.h"
#include "screens/screen_catalog.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// One state's composer strip: the state's background, the glow band along
// its top edge while it shows (the label and symbol sit below the band), and
// the state's tint on its list symbol.
class AuraStrip final : public QWidget {
public:
    static constexpr int band = 20;

    AuraStrip(ConversationAuraState state, Clock &clock, SystemMotion &motion, QWidget *parent)
        : QWidget(parent), m_state(state)
    {
        setFixedHeight(band + 28);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(44, band, 16, 0);
        auto *name = new QLabel(QString::fromUtf8(rawValue(state).data(), qsizetype(rawValue(state).size())), this);
        name->setObjectName(QStringLiteral("state"));
        name->setFont(QuorlTheme::font(13));
        row->addWidget(name);
        row->addStretch();
        if (showsWorkingGlow(state)) {
            auto *glow = new ConversationWorkingGlow(clock, motion, this);
            glow->setObjectName(QStringLiteral("glow"));
            glow->setGeometry(0, 0, 0, band);
            m_glow = glow;
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (m_glow)
            m_glow->setGeometry(0, 0, width(), band);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), inputBackground(m_state).in(palette()));
        painter.setPen(QuorlTheme::border.in(palette()));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint(m_state).in(palette()));
        painter.drawEllipse(QPointF(24, band + (height() - band) / 2.0), 6, 6);
    }

private:
    ConversationAuraState m_state;
    QWidget *m_glow = nullptr;
};

QWidget *auraStates(ViewFixture &fixture, bool reducedMotion)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *motion = new FixedMotion(reducedMotion);
    motion->setParent(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (ConversationAuraState state : allConversationAuraStates())
        column->addWidget(new AuraStrip(state, fixture.clock, *motion, page));
    column->addStretch();
    return page;
}

} // namespace

void addContextAuraScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("context");
    catalog.add({area, QStringLiteral("aura-states"), {560, 480},
                 [](ViewFixture &fixture) { return auraStates(fixture, false); }});
    catalog.add({area, QStringLiteral("aura-states-still"), {560, 480},
                 [](ViewFixture &fixture) { return auraStates(fixture, true); }});
}

} // namespace quorl::testing
