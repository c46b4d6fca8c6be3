#pragma once

#include "workspace/environment_disk.h"

#include <QColor>
#include <QWidget>

namespace quorl {

// Where an environment's disk goes: one coloured segment per part, its width
// by the part's share of the total, labelled with the part's name and size.
class DiskBar final : public QWidget {
public:
    static constexpr double barHeight = 26.4;
    static constexpr double maxWidth = 1075.2;
    static constexpr double radius = 4.8;
    static constexpr double padding = 7.2;

    explicit DiskBar(EnvironmentDisk disk, QWidget *parent = nullptr);

    const EnvironmentDisk &disk() const { return m_disk; }
    void setDisk(EnvironmentDisk disk);

    // The colour of the part at `position`, counted from 0; the fifth and
    // every later part share the last.
    static QColor colour(std::size_t position);
    // "<name> <size>".
    static QString label(const EnvironmentDisk::Part &part);
    // The segments' widths for a bar `width` wide.
    std::vector<double> widths(double width) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EnvironmentDisk m_disk;
};

} // namespace quorl
