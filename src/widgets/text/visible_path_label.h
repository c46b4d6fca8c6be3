#pragma once

#include "widgets/text/themed_label.h"

namespace quorl {

// A path a person may select and copy: drawn with its control characters as
// their pictures (visiblePath), so a line feed in a name neither breaks the
// line nor vanishes, while what is copied of it (by the keys, the menu or
// the selection) and what is read out keep the path's own characters.
class VisiblePathLabel final : public ThemedLabel {
    Q_OBJECT
public:
    VisiblePathLabel(QString path, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    // The path's own characters under the selection: each picture drawn
    // stands in for one character, so the selection's place is theirs.
    QString selectedPath() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copy() const;

    QString m_path;
};

} // namespace quorl
