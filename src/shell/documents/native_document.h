#pragma once

#include "core/processes/turn_line.h"
#include "core/time/clock.h"
#include "window_kit/text/plain_text_view.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace quorl {

class FileEventSource;
class FileWatching;
class TextFindBar;

// A project file open in the application's own plain-text window. It
// watches the file and its folder while open: another program's change
// reloads a clean document, marks an edited one, and a plain save never
// overwrites bytes it has not read.
class NativeDocument final : public QWidget {
    Q_OBJECT
public:
    enum class CloseAnswer { save, discard, cancel };

    struct Services {
        FileWatching &watching;
        Clock &clock;
        // Shows a failure sentence to the person.
        std::function<void(QWidget *window, const QString &sentence)> alert;
        std::function<CloseAnswer(QWidget *window, const QString &name)> askBeforeClosing;
        std::function<std::optional<std::filesystem::path>(QWidget *window, const std::filesystem::path &file)>
            askForSaveLocation;
        // Whether an edited document may go back to the file's contents.
        std::function<bool(QWidget *window, const QString &name)> askBeforeReverting;
    };

    // `contents` are the file's bytes as just read; they must be UTF-8.
    // With bytes left out after them, the window shows that beginning
    // read-only, says so, and neither saves nor reloads it.
    NativeDocument(std::filesystem::path file, const QByteArray &contents, Services services,
                   std::int64_t leftOut = 0, QWidget *parent = nullptr);
    ~NativeDocument() override;

    // The text, or nothing when the bytes are not UTF-8. A byte-order mark
    // stays in the text, so saving writes back the bytes that were read.
    static std::optional<QString> decode(const QByteArray &bytes);

    static constexpr QSize defaultSize{760, 640};

    const std::filesystem::path &file() const { return m_file; }
    QString displayName() const;
    bool isEdited() const;
    // Only the beginning of the file is shown.
    bool isShortened() const { return m_leftOut > 0; }
    // Empty while the document is in step with the disk.
    QString stateLine() const;
    PlainTextView *textView() const { return m_text; }
    TextFindBar &findBar() const { return *m_findBar; }

    // Each reads and writes off the window's thread, and throws a
    // QuorlError whose sentence says why nothing was done.
    QCoro::Task<void> save();
    QCoro::Task<void> saveAs(std::filesystem::path destination);
    QCoro::Task<void> revert();
    // Save As with the save dialog; failures are shown, not thrown.
    void askAndSaveAs();
    // The menu's Save and Revert to Saved…: failures are shown, not
    // thrown, and edits are dropped only when the person agrees.
    void saveShowingFailure();
    void revertAsking();
    void refreshTitle();
    // Compares the file with what was last read or written and reacts as
    // after a change on disk: reloads, marks the edits, or says the file is
    // unavailable. The file is read off the window's thread; a check asked
    // for while one reads runs once that one has ended.
    void checkDisk();
    bool readingDisk() const { return m_readingDisk; }

Q_SIGNALS:
    void fileChanged(const std::filesystem::path &file);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load(const QByteArray &bytes, const QString &text);
    QByteArray bytesToWrite() const;
    // After a save wrote `bytes`.
    void wrote(const QByteArray &bytes);
    // The waits of saving, reverting and reading the disk: each holds only
    // values and reaches the window through `self`, which a window gone
    // meanwhile leaves empty.
    static QCoro::Task<void> saving(QPointer<NativeDocument> self);
    static QCoro::Task<void> savingAs(QPointer<NativeDocument> self, std::filesystem::path destination);
    static QCoro::Task<void> reverting(QPointer<NativeDocument> self);
    static QCoro::Task<void> showingFailure(QPointer<NativeDocument> self, QCoro::Task<void> work);
    static QCoro::Task<void> saveAndClose(QPointer<NativeDocument> self);
    static QCoro::Task<void> compareWithDisk(QPointer<NativeDocument> self);
    void reactToDisk(const QByteArray &bytes, const std::exception_ptr &failure);
    void observeFile();
    void setStateLine(const QString &text);
    void stopWatching();
    void showFailure(const std::exception_ptr &error);

    std::filesystem::path m_file;
    Services m_services;
    std::int64_t m_leftOut = 0;
    QByteArray m_diskData;
    // The text view holds line feeds only; a file written with CR LF is
    // written back so.
    bool m_crlf = false;
    // The saves and Save As of the window, which write one at a time.
    TurnLine m_saves;
    bool m_readingDisk = false;
    bool m_checkAgain = false;
    PlainTextView *m_text;
    TextFindBar *m_findBar;
    QLabel *m_state;
    std::unique_ptr<FileEventSource> m_fileObservation;
    std::unique_ptr<FileEventSource> m_directoryObservation;
    TimerHandle m_reload;
};

} // namespace quorl
