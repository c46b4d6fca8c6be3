#pragma once

#include "platform/theme/quorl_theme.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorl {

class LifecycleMark;
class NextStepSentence;

// The colour family of a next-step bar.
enum class NextStepTone { muted, amber, violet, green, blue };
ThemeColour colour(NextStepTone tone);

// A borderless link in 11-point muted text, underlined.
class NextStepLink final : public QAbstractButton {
    Q_OBJECT
public:
    NextStepLink(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The strip under an item's or an epic's head that says what happens next
// and who acts: a tinted fill between two lines, the run mark while an
// agent works, the caller's action control, the sentence and a link to the
// section where the person acts. It decides nothing; it lays out what its
// owner gives it, and is built again whenever that changes.
class NextStepBar final : public QWidget {
    Q_OBJECT
public:
    struct GoTo {
        QString title;
        std::function<void()> action;
    };
    struct Content {
        QString lead;
        std::optional<QString> rest;
        NextStepTone tone = NextStepTone::muted;
        bool working = false;
        std::optional<GoTo> goTo;
        // Points on the left and on the right.
        double inset = 24;
    };

    static constexpr double leastHeight = 52.8;
    static constexpr double spacing = 9.6;

    // Takes `action`, which may be null for no control.
    NextStepBar(Content content, QWidget *action, QWidget *parent = nullptr);

    // " · rest" after a lead, the rest alone after none, nothing without one.
    static QString restText(const QString &lead, const std::optional<QString> &rest);

    const Content &content() const { return m_content; }
    LifecycleMark *mark() const { return m_mark; }
    QWidget *action() const { return m_action; }
    NextStepSentence *sentence() const { return m_sentence; }
    NextStepLink *link() const { return m_link; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
    LifecycleMark *m_mark = nullptr;
    QWidget *m_action = nullptr;
    NextStepSentence *m_sentence = nullptr;
    NextStepLink *m_link = nullptr;
};

} // namespace quorl
