#pragma once

#include <QAbstractButton>
#include <QColor>

#include <cstdint>

namespace quorl {

// The status bar's count of the project's environments and their disk:
// the rack symbol and the text, the sentence as its tooltip.
class EnvironmentsItem final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr const char *noneHelp =
        "No environments yet: the project manager sets up the first when a story starts";

    explicit EnvironmentsItem(QWidget *parent = nullptr);

    // "0 envs"; "1 env · 0 GB"; "3 envs · 12 GB".
    static QString environmentsText(int count, std::int64_t diskKB);
    static QString environmentsHelp(int count, std::int64_t diskKB);

    void show(int count, std::int64_t diskKB, const QColor &foreground);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_foreground = Qt::black;
};

} // namespace quorl
