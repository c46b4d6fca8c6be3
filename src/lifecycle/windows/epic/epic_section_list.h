#pragma once

#include "lifecycle/views/epic/epic_sections.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorl {

// One entry of the section list: its symbol, label, live dot, working
// mark and badge in a row whose whole rectangle takes the click.
class EpicNavButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double liveSize = 7;

    EpicNavButton(EpicNavEntry entry, bool selected, QWidget *parent = nullptr);

    const EpicNavEntry &entry() const { return m_entry; }
    bool selected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EpicNavEntry m_entry;
    bool m_selected;
};

// The epic window's navigation: the entries of the epic's sections, the
// one equal to the picked section drawn selected, over a rule along its
// bottom. It keeps no state: the window builds it again for every change.
class EpicSectionList final : public QWidget {
    Q_OBJECT
public:
    EpicSectionList(const std::vector<EpicNavEntry> &entries, const EpicSection &picked,
                    std::function<void(const EpicSection &)> pick, QWidget *parent = nullptr);

    const std::vector<EpicNavButton *> &buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<EpicNavButton *> m_buttons;
};

} // namespace quorl
