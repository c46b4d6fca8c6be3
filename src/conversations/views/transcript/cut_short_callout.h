#pragma once

#include "core/time/interface_locale.h"

#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

class QVBoxLayout;

namespace quorl {

class AppModel;

// The notice at the top of a project window's conversation sidebar that
// lists every conversation of every project whose work was cut short,
// newest mark first, with "Resume all", and "Resume" and a dismiss button
// on each row. It keeps nothing of its own: it is drawn again from the
// model after each change the model announces, and with no mark it is
// hidden and takes no room.
class CutShortCallout final : public QWidget {
    Q_OBJECT

public:
    explicit CutShortCallout(AppModel &model, QLocale locale = interfaceLocale(),
                             QTimeZone zone = QTimeZone::systemTimeZone(), QWidget *parent = nullptr);

private:
    void rebuild();
    QWidget *row(const QUuid &conversation, const QString &title, const QString &line);

    QPointer<AppModel> m_model;
    QLocale m_locale;
    QTimeZone m_zone;
    QVBoxLayout *m_stack;
    bool m_rebuildQueued = false;
};

} // namespace quorl
