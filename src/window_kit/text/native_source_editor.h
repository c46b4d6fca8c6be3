#pragma once

#include "window_kit/text/plain_text_view.h"
#include "workspace_kit/binding.h"

#include <QWidget>

namespace quorl {

class TextFindBar;

// A plain-text editor kept in step with a text its host owns: typing writes
// the whole text at once, and a change made elsewhere replaces the text
// unless an input method is composing.
class NativeSourceEditor final : public QWidget {
    Q_OBJECT
public:
    NativeSourceEditor(Binding<QString> source, const QString &label, bool editable,
                       QWidget *parent = nullptr);

    // The host calls this whenever the bound text or `editable` may have
    // changed, from inside the binding's setter too.
    void refresh(Binding<QString> source, bool editable);
    PlainTextView *textView() const { return m_text; }
    TextFindBar &findBar() const { return *m_findBar; }

private:
    Binding<QString> m_source;
    PlainTextView *m_text;
    TextFindBar *m_findBar;
};

} // namespace quorl
