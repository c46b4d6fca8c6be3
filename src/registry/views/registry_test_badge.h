#pragma once

#include <QLabel>

namespace quorl {

// "Test registry" on an orange capsule, wherever the test registry is in use.
class RegistryTestBadge final : public QLabel {
    Q_OBJECT
public:
    explicit RegistryTestBadge(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl
