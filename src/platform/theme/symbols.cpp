#include "platform/theme/symbols.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

#include <cmath>
#include <mutex>

namespace quorl {

SymbolTable::SymbolTable(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2)
            m_files.emplace(words[0], QStringLiteral(":/icons/%1.svg").arg(words[1]));
        else
            qWarning("The symbol table line “%s” is not a symbol name and a file name.", qUtf8Printable(trimmed));
    }
}

const SymbolTable &SymbolTable::bundled()
{
    static const SymbolTable table = [] {
        QFile file(QStringLiteral(":/icons/symbols.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qWarning("The symbol table is missing from the program's resources.");
        return SymbolTable(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

std::optional<QString> SymbolTable::file(const QString &name) const
{
    const auto found = m_files.find(name);
    if (found == m_files.end())
        return std::nullopt;
    return found->second;
}

QStringList SymbolTable::names() const
{
    QStringList names;
    for (const auto &entry : m_files)
        names.append(entry.first);
    return names;
}

QImage drawSymbol(const QString &name, double size, const QColor &tint, double devicePixelRatio)
{
    return drawSymbol(name, size, tint, devicePixelRatio, SymbolWeight::regular);
}

namespace {

QImage renderSymbol(const QString &name, double size, const QColor &tint, double devicePixelRatio,
                    SymbolWeight weight)
{
    const std::optional<QString> file = SymbolTable::bundled().file(name);
    if (!file) {
        qWarning("The symbol “%s” is not in the symbol table.", qUtf8Printable(name));
        return {};
    }
    QByteArray text;
    if (QFile source(*file); source.open(QIODevice::ReadOnly))
        text = source.readAll();
    if (weight == SymbolWeight::semibold)
        text.replace("stroke-width=\"2\"", "stroke-width=\"2.6\"");
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) {
        qWarning("The symbol “%s” could not be read from %s.", qUtf8Printable(name), qUtf8Printable(*file));
        return {};
    }
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Lucide strokes in currentColor, which the renderer draws black: keep
    // the drawn coverage and give it the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace

QImage drawSymbol(const QString &name, double size, const QColor &tint, double devicePixelRatio,
                  SymbolWeight weight)
{
    // Every paint of a row, button or chip asks for its symbols again, and
    // reading and rendering the SVG is most of what drawing a list row
    // costs; a list that makes rows as it scrolls asks for the same few
    // symbols in the same few tints, so the drawn images are kept, up to a
    // few megabytes. Views paint on the main thread, the screens and the
    // tests from others as well.
    static std::mutex lock;
    static QCache<QString, QImage> drawn(8 * 1024 * 1024);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(name)
                            .arg(size)
                            .arg(quint64(tint.rgba64()), 0, 16)
                            .arg(devicePixelRatio)
                            .arg(int(weight));
    {
        const std::lock_guard guard(lock);
        if (const QImage *image = drawn.object(key))
            return *image;
    }
    QImage image = renderSymbol(name, size, tint, devicePixelRatio, weight);
    if (!image.isNull()) {
        const std::lock_guard guard(lock);
        drawn.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), 8 * 1024 * 1024)));
    }
    return image;
}

} // namespace quorl
