#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A row of round swatches that gives a project its colour: "None", then ten
// fixed colours. It only changes the choice it is given; saving is its
// owner's.
class ColourSwatches final : public QWidget {
    Q_OBJECT

public:
    struct Swatch {
        const char *name;
        // "#rrggbb" in lower case; none for the "None" swatch.
        std::optional<std::string> value;
    };
    // "None" first, then the ten colours in display order.
    static const std::vector<Swatch> &swatches();
    static constexpr int side = 29;

    explicit ColourSwatches(std::optional<std::string> selection, QWidget *parent = nullptr);

    const std::optional<std::string> &selection() const { return m_selection; }
    void setSelection(std::optional<std::string> selection);

Q_SIGNALS:
    // The person pressed a swatch.
    void chosen(const std::optional<std::string> &value);

private:
    std::optional<std::string> m_selection;
};

// One swatch: a filled circle, or a dashed outline for no colour or a value
// that is not hexadecimal; the chosen one ringed.
class ColourSwatchButton final : public QAbstractButton {
    Q_OBJECT

public:
    ColourSwatchButton(ColourSwatches::Swatch swatch, QWidget *parent = nullptr);

    const std::optional<std::string> &value() const { return m_value; }
    QSize sizeHint() const override { return {ColourSwatches::side, ColourSwatches::side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<std::string> m_value;
};

} // namespace quorl
