#pragma once

#include "record/setup/setup_part.h"

#include <QAbstractButton>
#include <QString>

#include <functional>

namespace quorl {

// The look every button that hands work to the project manager shares: its
// title beside the project manager's symbol, in the project manager's
// colour, on a bordered face of its ideal size. The big form is the one of
// empty states.
class ProjectManagerButton : public QAbstractButton {
    Q_OBJECT
public:
    ProjectManagerButton(const QString &title, bool big, const QString &help, std::function<void()> action,
                         QWidget *parent = nullptr);

    bool big() const { return m_big; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double symbolSize() const;
    double padding() const;

    bool m_big;
    bool m_hovered = false;
};

// A button that sends one fixed request, as it is, to the project manager
// of the nearest host up its parent chain; outside any host it does
// nothing.
class ProjectManagerCommand final : public ProjectManagerButton {
    Q_OBJECT
public:
    ProjectManagerCommand(const QString &title, const QString &request, bool big, QWidget *parent = nullptr);

    const QString &request() const { return m_request; }

private:
    QString m_request;
};

// A button that asks the project manager to set up one part of the
// project (no part: the whole setup from the start): through the host's
// setup stage when it offers one, else as the setup request through its
// run action.
class ProjectManagerSetUp final : public ProjectManagerButton {
    Q_OBJECT
public:
    ProjectManagerSetUp(const QString &title, std::optional<SetupPart> part, bool big, QWidget *parent = nullptr);

    const std::optional<SetupPart> &part() const { return m_part; }

private:
    std::optional<SetupPart> m_part;
};

} // namespace quorl
