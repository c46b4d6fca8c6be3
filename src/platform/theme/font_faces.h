#pragma once

#include <QFont>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

namespace quorl {

// One font file of the two typefaces: the name of the typeface it belongs
// to and the weight it draws.
struct FontFile {
    QString path;
    QString face;
    QFont::Weight weight = QFont::Normal;
};

// The two typefaces of the theme over a list of font files, registered with
// the font database once, on the first font request, from any thread. Each
// weight has a file of its own (its family name may be the file's own, such
// as "Afacad Medium"), so a font is taken from the file nearest the asked
// weight rather than letting Qt embolden the regular face.
class FontFaces {
public:
    // The face names by which the views know the two typefaces.
    static constexpr const char *proportionalFace = "AfacadFlux-Regular";
    static constexpr const char *monospacedFace = "SometypeMono-Regular";

    explicit FontFaces(std::vector<FontFile> files);

    // The files shipped in the program's resources.
    static std::vector<FontFile> bundledFiles();

    QFont font(double size, QFont::Weight weight, bool mono);
    int registrations() const { return m_registrations.load(); }

private:
    struct Face {
        QString family;
        QString face;
        QFont::Weight weight;
    };

    void registerFiles();
    const Face *nearestFace(const QString &face, QFont::Weight weight) const;

    std::vector<FontFile> m_files;
    std::once_flag m_registered;
    std::vector<Face> m_faces;
    std::atomic<int> m_registrations = 0;
};

} // namespace quorl
