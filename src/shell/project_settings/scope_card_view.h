#pragma once

#include "lifecycle/models/project_scopes.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorl {

// One scope as a card: its name and kind, its path patterns, its tests and
// where it shows. A click anywhere on it asks to edit it.
class ScopeCardView final : public QWidget {
    Q_OBJECT
public:
    explicit ScopeCardView(ScopeCard card, QWidget *parent = nullptr);

    const ScopeCard &card() const { return m_card; }
    bool hovered() const { return m_hover; }
    QLabel *pathsLine() const { return m_paths; }
    QLabel *testsLine() const { return m_tests; }
    QLabel *surfacesLine() const { return m_surfaces; }

    static QString pathsText(const ScopeCard &card);
    static QString testsText(const ScopeCard &card);
    static QString surfacesText(const ScopeCard &card);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void recolour();

    ScopeCard m_card;
    bool m_hover = false;
    QLabel *m_paths;
    QLabel *m_tests;
    QLabel *m_surfaces;
};

// Edits one scope card in place, for a stored scope or a new one: its name,
// kind, path patterns (one a line) and the tests and surfaces it is linked
// to. It writes nothing to the record; Save hands the card to the page.
class ScopeEditor final : public QWidget {
    Q_OBJECT
public:
    ScopeEditor(ScopeCard card, const ProjectScopes &all, QWidget *parent = nullptr);

    const ScopeCard &card() const { return m_card; }
    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *pathsField() const { return m_paths; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *kindButton(ScopeKind kind) const;

Q_SIGNALS:
    void saveRequested(const ScopeCard &card);
    void cancelled();
    // After every edit of the card.
    void edited(const ScopeCard &card);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *choices(const QString &title, const std::vector<ScopeChoice> &options,
                     std::vector<ScopeChoice> ScopeCard::*field);
    void changed();
    void fitPaths();

    ScopeCard m_card;
    QLineEdit *m_name;
    QPushButton *m_app;
    QPushButton *m_feature;
    QPlainTextEdit *m_paths;
    QPushButton *m_save;
};

} // namespace quorl
