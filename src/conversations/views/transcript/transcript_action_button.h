#pragma once

#include "conversations/transcript/transcript_entries.h"
#include "core/time/clock.h"

#include <QString>
#include <QToolButton>

#include <functional>
#include <string>

namespace quorl {

// A borderless transcript control: a symbol, with its title beside it when
// it has one, and its label as tooltip and accessible name. Its owner shows
// and hides it through its opacity, so a hidden one keeps its place and can
// still take the keyboard focus that reveals it.
class TranscriptActionButton final : public QToolButton {
    Q_OBJECT

public:
    TranscriptActionButton(const QString &title, const QString &symbol, const QString &label,
                           QWidget *parent = nullptr);

    // Given the button's entry when it is pressed.
    std::function<void(const TranscriptEntry &entry)> handler = [](const TranscriptEntry &) {};
    // Run when the button gains focus, and after focus has moved away.
    std::function<void()> focusChanged = [] {};
    // The entry it acts on, shared with the text's records: a control keeps
    // no copy of a reply, which may be 50 MB long.
    SharedTranscriptEntry entry;
    bool alwaysVisible = false;

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

    // The "Copied" mark, which the clock takes away after 1.5 s.
    void showCopied(Clock &clock);
    bool showsCopied() const { return m_copied.isActive(); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void drawIcon();

    QString m_symbol;
    double m_opacity = 1;
    TimerHandle m_copied;
};

} // namespace quorl
