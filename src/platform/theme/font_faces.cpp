#include "platform/theme/font_faces.h"

#include "platform/theme/sizes.h"

#include <QFontDatabase>

#include <cstdlib>

namespace quorl {

FontFaces::FontFaces(std::vector<FontFile> files) : m_files(std::move(files)) {}

std::vector<FontFile> FontFaces::bundledFiles()
{
    std::vector<FontFile> files;
    const std::pair<QFont::Weight, const char *> weights[] = {
        {QFont::Normal, "400"}, {QFont::Medium, "500"}, {QFont::DemiBold, "600"}, {QFont::Bold, "700"}};
    const std::pair<const char *, const char *> families[] = {
        {proportionalFace, "afacad"}, {monospacedFace, "sometype-mono"}};
    for (const auto &[face, family] : families) {
        for (const auto &[weight, number] : weights)
            files.push_back({QStringLiteral(":/fonts/%1/%1-latin-%2-normal.woff2")
                                 .arg(QLatin1String(family), QLatin1String(number)),
                             QLatin1String(face), weight});
    }
    return files;
}

void FontFaces::registerFiles()
{
    ++m_registrations;
    for (const FontFile &file : m_files) {
        // A file that is missing or unreadable leaves its weight to the
        // nearest registered one, or to the system font.
        const int id = QFontDatabase::addApplicationFont(file.path);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            m_faces.push_back({families.first(), file.face, file.weight});
    }
}

const FontFaces::Face *FontFaces::nearestFace(const QString &name, QFont::Weight weight) const
{
    const Face *nearest = nullptr;
    for (const Face &face : m_faces) {
        if (face.face != name)
            continue;
        if (!nearest || std::abs(face.weight - weight) < std::abs(nearest->weight - weight))
            nearest = &face;
    }
    return nearest;
}

QFont FontFaces::font(double size, QFont::Weight weight, bool mono)
{
    std::call_once(m_registered, [this] { registerFiles(); });
    QFont font;
    if (const Face *face = nearestFace(QLatin1String(mono ? monospacedFace : proportionalFace), weight))
        font = QFont(face->family);
    else
        font = QFontDatabase::systemFont(mono ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    font.setPointSizeF(fontPointSize(size));
    font.setWeight(weight);
    return font;
}

} // namespace quorl
