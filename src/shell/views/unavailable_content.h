#pragma once

#include <QWidget>

namespace quorl {

// What a window shows in place of content it cannot find: a symbol, a
// title and a sentence, centred.
class UnavailableContent final : public QWidget {
    Q_OBJECT

public:
    UnavailableContent(const QString &title, const QString &symbol, const QString &description,
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl
