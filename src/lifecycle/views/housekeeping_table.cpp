#include "lifecycle/views/housekeeping_table.h"

#include "app/project_manager.h"
#include "lifecycle/views/lifecycle_table.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/cards/status_pill.h"
#include "widgets/layout/heads.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {
namespace {

constexpr double resolvePadding = 9.6;
constexpr double resolveHeight = 28.8;
constexpr double resolveRadius = 10;
constexpr double resolveSpacing = 5.8;
constexpr double dismissSide = 26.4;

// The project manager's button of a row: its symbol and "Resolve" in the
// project manager's colour on a faint face of that colour.
class HousekeepingResolve final : public QPushButton {
public:
    explicit HousekeepingResolve(QWidget *parent = nullptr) : QPushButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(false);
        setFlat(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(px(resolvePadding), 0, px(resolvePadding), 0);
        row->setSpacing(px(resolveSpacing));
        auto *symbol = new SymbolView(QStringLiteral("person.badge.gearshape"), 11, LifecycleStyle::pm);
        auto *title = new ThemedLabel(QStringLiteral("Resolve"), LifecycleStyle::pm, QuorlTheme::font(11, QFont::Medium));
        for (QWidget *part : {static_cast<QWidget *>(symbol), static_cast<QWidget *>(title)}) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(part);
        }
        setFixedHeight(px(resolveHeight));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {layout()->sizeHint().width(), px(resolveHeight)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor pm = LifecycleStyle::pm.in(palette());
        const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(faded(pm, 0.4), 1));
        painter.setBrush(faded(pm, isDown() ? 0.16 : 0.08));
        painter.drawRoundedRect(face, resolveRadius, resolveRadius);
    }
};

// The pill, "Resolve" and the dismiss button in one row; where the column
// is narrower than that, the buttons go under the pill rather than being
// cut.
class HousekeepingProposedCell final : public QWidget {
public:
    HousekeepingProposedCell(QWidget *pill, QWidget *resolve, QWidget *dismiss)
        : m_pill(pill), m_resolve(resolve), m_dismiss(dismiss)
    {
        for (QWidget *part : {pill, resolve, dismiss})
            part->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {oneRow(), rowHeight()}; }
    QSize minimumSizeHint() const override
    {
        return {std::max(m_pill->sizeHint().width(), buttonsWidth()), heightForWidth(0)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (width >= oneRow())
            return rowHeight();
        return m_pill->sizeHint().height() + gap() + buttonsHeight();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize pill = m_pill->sizeHint();
        const QSize resolve = m_resolve->sizeHint();
        const QSize dismiss = m_dismiss->size();
        if (width() >= oneRow()) {
            const int middle = rowHeight() / 2;
            m_pill->setGeometry(0, middle - pill.height() / 2, pill.width(), pill.height());
            const int resolveLeft = pill.width() + gap();
            m_resolve->setGeometry(resolveLeft, middle - resolve.height() / 2, resolve.width(), resolve.height());
            m_dismiss->move(resolveLeft + resolve.width() + gap(), middle - dismiss.height() / 2);
            return;
        }
        m_pill->setGeometry(0, 0, pill.width(), pill.height());
        const int top = pill.height() + gap();
        const int middle = top + buttonsHeight() / 2;
        m_resolve->setGeometry(0, middle - resolve.height() / 2, resolve.width(), resolve.height());
        m_dismiss->move(resolve.width() + gap(), middle - dismiss.height() / 2);
    }

private:
    static int gap() { return px(7.2); }
    int buttonsWidth() const { return m_resolve->sizeHint().width() + gap() + m_dismiss->width(); }
    int buttonsHeight() const { return std::max(m_resolve->sizeHint().height(), m_dismiss->height()); }
    int oneRow() const { return m_pill->sizeHint().width() + gap() + buttonsWidth(); }
    int rowHeight() const { return std::max(m_pill->sizeHint().height(), buttonsHeight()); }

    QWidget *m_pill;
    QWidget *m_resolve;
    QWidget *m_dismiss;
};

QWidget *housekeepingStatus(const HousekeepingRow &row, const HousekeepingTable::Decide &decide)
{
    const QString text = HousekeepingTable::statusText(row.status);
    switch (row.status) {
    case HousekeepingRow::Status::working:
        return new StatusPill(text, StatusTone::working, false);
    case HousekeepingRow::Status::toDo:
        return new StatusPill(text, StatusTone::plain, false);
    case HousekeepingRow::Status::done:
        return new StatusPill(text, StatusTone::ready, false);
    case HousekeepingRow::Status::proposed:
        break;
    }
    auto *resolve = new HousekeepingResolve;
    resolve->setObjectName(QStringLiteral("doIt"));
    resolve->setToolTip(HousekeepingTable::resolveHelp(row));
    setAssistiveName(*resolve, QStringLiteral("Resolve"));
    QObject::connect(resolve, &QPushButton::clicked, resolve, [decide, row] {
        if (decide)
            decide(row, InputVerdict::doIt);
    });
    const QString dismissText = HousekeepingTable::dismissText(row);
    QPushButton *dismiss = LifecycleParts::iconButton(QStringLiteral("xmark"), dismissText, dismissText, [decide, row] {
        if (decide)
            decide(row, InputVerdict::dismiss);
    });
    dismiss->setObjectName(QStringLiteral("dismiss"));
    dismiss->setFixedSize(px(dismissSide), px(dismissSide));
    return new HousekeepingProposedCell(new StatusPill(HousekeepingTable::proposedText(row), StatusTone::you, false),
                                        resolve, dismiss);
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

QString HousekeepingTable::proposedText(const HousekeepingRow &row)
{
    return row.part ? QStringLiteral("Set up") : QStringLiteral("Proposed");
}

QString HousekeepingTable::resolveHelp(const HousekeepingRow &row)
{
    const std::string request = row.part ? FirstContact::request(row.part) : row.what;
    return QStringLiteral("Ask the project manager: ") + QString::fromStdString(request);
}

QString HousekeepingTable::dismissText(const HousekeepingRow &row)
{
    return row.part ? QStringLiteral("None for this project") : QStringLiteral("Dismiss");
}

HousekeepingTable::HousekeepingTable(std::vector<HousekeepingRow> rows, Decide decide, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("housekeepingTable"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto leading = Qt::AlignLeft | Qt::AlignVCenter;
    auto *table = new LifecycleTable({{QStringLiteral("Item"), leading, true},
                                      {QStringLiteral("Where"), leading, false},
                                      {QStringLiteral("Age"), Qt::AlignRight | Qt::AlignVCenter, false},
                                      {QStringLiteral("Status"), leading, false}},
                                     false);
    column->addWidget(table);
    auto shown = std::make_shared<const std::vector<HousekeepingRow>>(std::move(rows));
    LifecycleTable::Rows tableRows;
    tableRows.count = static_cast<int>(shown->size());
    tableRows.id = [shown](int row) { return (*shown)[std::size_t(row)].id.toString(); };
    tableRows.muted = [shown](int row) { return (*shown)[std::size_t(row)].status == HousekeepingRow::Status::done; };
    tableRows.name = [shown](int row) { return QString::fromStdString((*shown)[std::size_t(row)].what); };
    tableRows.cells = [shown, decide = std::move(decide)](int index) {
        const HousekeepingRow &row = (*shown)[std::size_t(index)];
        const bool done = row.status == HousekeepingRow::Status::done;
        std::optional<QString> why;
        if (!row.why.empty())
            why = QString::fromStdString(row.why);
        auto *where = new TableSecondary(QString::fromStdString(row.location), std::nullopt);
        where->setToolTip(QString::fromStdString(row.location));
        return std::vector<QWidget *>{
            new TableTitle(QString::fromStdString(row.what), why, done ? QFont::Normal : QFont::Medium),
            where,
            new TableSecondary(QString::fromStdString(row.age), std::nullopt),
            housekeepingStatus(row, decide),
        };
    };
    table->setRows(std::move(tableRows));
}

} // namespace quorl
