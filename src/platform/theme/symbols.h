#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace quorl {

// The symbol names the views ask for, each mapped to one Lucide file in the
// program's resources; the table is the resource the build took the files
// from.
class SymbolTable {
public:
    // Lines of a symbol name and a Lucide file name; blank lines and lines
    // starting with "#" say nothing.
    explicit SymbolTable(const QString &text);

    static const SymbolTable &bundled();

    // The resource path of the symbol's SVG file, or nothing for a name the
    // table lacks.
    std::optional<QString> file(const QString &name) const;
    QStringList names() const;

private:
    std::map<QString, QString> m_files;
};

// The symbol drawn at `size` device-independent pixels in `tint`. A name the
// table lacks gives an empty image and a Qt warning, so it never passes as
// a blank button.
QImage drawSymbol(const QString &name, double size, const QColor &tint, double devicePixelRatio = 1.0);

// Lucide draws every symbol with one stroke; a semibold symbol is drawn
// with a heavier one.
enum class SymbolWeight { regular, semibold };
QImage drawSymbol(const QString &name, double size, const QColor &tint, double devicePixelRatio,
                  SymbolWeight weight);

} // namespace quorl
