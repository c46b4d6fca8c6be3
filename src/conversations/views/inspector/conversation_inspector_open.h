#pragma once

#include <QObject>

class QWidget;

namespace quorl {

// Whether a conversation's inspector is open, as the conversation views
// inside one host report it: false where none reports, and true once any
// of them says true, so a host with two views side by side makes room
// while either shows its inspector.
namespace ConversationInspectorOpen {

constexpr bool defaultValue = false;
constexpr bool reduce(bool value, bool next)
{
    return value || next;
}

// Records what `view` says, for as long as the view lives, and tells every
// watch on its ancestors.
void report(QWidget &view, bool open);
// The combined value of every view inside `host` (the host itself too).
bool value(const QWidget &host);

} // namespace ConversationInspectorOpen

// Tells its host when the combined value inside it changes, whether a view
// reported anew, or a reporting view left.
class ConversationInspectorOpenWatch final : public QObject {
    Q_OBJECT
public:
    explicit ConversationInspectorOpenWatch(QWidget &host);

    bool value() const { return m_value; }
    // Reads the views again; announces a changed value.
    void refresh();

Q_SIGNALS:
    void changed(bool open);

private:
    QWidget &m_host;
    bool m_value = ConversationInspectorOpen::defaultValue;
};

} // namespace quorl
