#include "widgets/style/choice_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

constexpr const char *choiceProperty = "quorlChoiceInOneStop";

class ChoiceKeys final : public QObject {
public:
    explicit ChoiceKeys(QAbstractButton &choice) : QObject(&choice), m_choice(choice)
    {
        choice.setProperty(choiceProperty, true);
        choice.installEventFilter(this);
        connect(&choice, &QAbstractButton::toggled, this, [this] { settleStops(); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::EnabledChange)
            settleStops();
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const int step = stepOf(press->key());
        if (step == 0)
            return false;
        const std::vector<QAbstractButton *> row = choices();
        const auto at = std::find(row.begin(), row.end(), &m_choice);
        if (at == row.end())
            return false;
        // On from the row's ends goes nowhere, as in the desktop's own rows.
        for (auto index = (at - row.begin()) + step; index >= 0 && index < std::ssize(row); index += step) {
            QAbstractButton *next = row[std::size_t(index)];
            if (!next->isEnabled() || next->isHidden())
                continue;
            next->setFocus(Qt::TabFocusReason);
            next->click();
            break;
        }
        return true;
    }

private:
    int stepOf(int key) const
    {
        const bool mirrored = m_choice.isRightToLeft();
        switch (key) {
        case Qt::Key_Up:
            return -1;
        case Qt::Key_Down:
            return 1;
        case Qt::Key_Left:
            return mirrored ? 1 : -1;
        case Qt::Key_Right:
            return mirrored ? -1 : 1;
        default:
            return 0;
        }
    }

    std::vector<QAbstractButton *> choices() const
    {
        std::vector<QAbstractButton *> row;
        if (QWidget *parent = m_choice.parentWidget())
            for (auto *button : parent->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
                if (button->property(choiceProperty).toBool())
                    row.push_back(button);
        return row;
    }

    // The chosen choice is the row's stop, else its first that takes the
    // focus; the others take it only from a click.
    void settleStops() const
    {
        const std::vector<QAbstractButton *> row = choices();
        QAbstractButton *stop = nullptr;
        for (QAbstractButton *button : row)
            if (button->isChecked() && button->isEnabled())
                stop = button;
        for (QAbstractButton *button : row)
            if (!stop && button->isEnabled() && !button->isHidden())
                stop = button;
        for (QAbstractButton *button : row)
            button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }

    QAbstractButton &m_choice;
};

} // namespace

void keepChoiceInOneStop(QAbstractButton &choice)
{
    new ChoiceKeys(choice);
}

} // namespace quorl
