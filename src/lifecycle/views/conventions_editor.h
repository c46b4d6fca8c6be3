#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorl {

class ProjectSheetModel;

// Chooses the conventions every agent reads: three preset cards set the
// whole choice, then the fourteen conventions are ticked one by one in
// five groups that open and close. It changes the sheet's model only.
class ConventionsEditor final : public QWidget {
    Q_OBJECT

public:
    explicit ConventionsEditor(ProjectSheetModel &sheet, QWidget *parent = nullptr);

private:
    void rebuild();

    QPointer<ProjectSheetModel> m_sheet;
    QVBoxLayout *m_presets = nullptr;
    QVBoxLayout *m_groups = nullptr;
};

// A preset's card: its title and subtitle on a rounded card, filled while
// its preset is the one chosen.
class ConventionPresetCard final : public QAbstractButton {
    Q_OBJECT

public:
    ConventionPresetCard(const QString &title, const QString &subtitle, bool chosen, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_subtitle;
};

// A group's header: a chevron, the group's title and how many of its
// conventions are chosen; pressing it opens or closes the group.
class ConventionGroupHeader final : public QAbstractButton {
    Q_OBJECT

public:
    ConventionGroupHeader(const QString &title, const QString &count, bool open, QWidget *parent = nullptr);

    const QString &count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_count;
    bool m_open = false;
};

} // namespace quorl
