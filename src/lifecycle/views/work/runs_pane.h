#pragma once

#include <QUuid>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One line of a runs pane: when, what, how long and how it ended, the
// ending coloured by its tone.
struct LifecycleRunLine {
    enum class Tone { good, bad, warn, blue, waiting, plain };

    QUuid id;
    std::string when;
    std::string title;
    std::string detail;
    std::string duration;
    std::string result;
    Tone tone = Tone::plain;
    // A failed run's last lines of output, shown beneath it; may be empty.
    std::string output;
    // The run's whole log, which the line opens; none offers nothing.
    std::optional<std::filesystem::path> log;

    // A waiting line always blinks, a blue one only while "running".
    bool blinks() const;
    bool operator==(const LifecycleRunLine &) const = default;
};

namespace LifecycleParts {

// The narrow column at a pop-out's side listing what happened to its
// record, in the caller's order, under a head with a symbol, a title and a
// note; "None yet" without lines.
class RunsPane final : public QWidget {
    Q_OBJECT
public:
    static constexpr double paneWidth = 537.6;

    using OpenLog = std::function<void(const std::filesystem::path &)>;

    // A line with a log offers "Open Log" when `openLog` is given.
    RunsPane(const QString &symbol, const QString &title, const QString &note,
             const std::vector<LifecycleRunLine> &lines, OpenLog openLog = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace LifecycleParts

} // namespace quorl
