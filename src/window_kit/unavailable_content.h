#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

namespace quorl {

// What a window or page shows in place of content it cannot find or does
// not have yet: a symbol, a title and a sentence, centred, with the
// actions that lead on below them.
class UnavailableContent final : public QWidget {
    Q_OBJECT

public:
    UnavailableContent(const QString &title, const QString &symbol, const QString &description,
                       QWidget *parent = nullptr);

    // A button under the sentence, after the earlier ones.
    QPushButton *addAction(const QString &title, std::function<void()> action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_actions;
};

} // namespace quorl
