#pragma once

#include "conversations/transcript/transcript_shown_limits.h"
#include "platform/theme/colour_scheme.h"

#include <QString>
#include <QTextCursor>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTextDocument;

namespace quorl {

struct TranscriptEntry;
struct TranscriptImage;
struct TranscriptPicture;
struct TranscriptPictureFit;
struct ConversationAttachment;

// Turns transcript entries, or markdown documents, into rich text appended
// to a QTextDocument: cards, bubbles, notices, dividers and question cards
// in painted frames, with the marks the transcript view acts on. Made per
// pass; it keeps nothing between calls, and each call's text is
// self-contained and ends with its own spacing paragraph. Main thread only
// (fonts and the document's layout live there).
class TranscriptRenderer {
public:
    using ImageLookup = std::function<TranscriptImage(const std::string &source)>;
    using PictureLookup =
        std::function<TranscriptPicture(const ConversationAttachment &attachment, const TranscriptPictureFit &fit)>;

    // Colours resolve in `scheme` and are fixed in the text as it is
    // rendered; see renderedScheme.
    TranscriptRenderer(QString assistantName, ImageLookup imageLookup, bool documentMode,
                       ColourScheme scheme = ColourScheme::light);

    // One entry; `expanded` only matters for a foldable entry.
    void render(QTextDocument &into, const TranscriptEntry &entry, bool expanded) const;
    // One markdown document, framed by an invisible outer block.
    void renderDocument(QTextDocument &into, const std::string &markdown) const;

    // Removes the text from `position`, where an entry's text begins (the
    // document's length before it was rendered), to the end, so that the
    // entries from there can be rendered again. Qt gives the block that
    // loses its line feed the format of the block after it; the entry
    // before keeps its own here.
    static void removeFrom(QTextDocument &document, int position);

    // Holds a document in one edit while it lives. Qt rebuilds a
    // document's whole tree of frames, and a laid-out document its layout,
    // each time an edit ends, so a pass that renders many entries holds
    // one around all of them (and around the removal of the text they
    // replace): the pass then costs the document's length once, not once
    // per entry. Each render is one edit of its own otherwise.
    class Edit {
    public:
        explicit Edit(QTextDocument &document);
        ~Edit();
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;

    private:
        QTextCursor m_cursor;
    };

    // The scheme of the last text rendered into the document; none before
    // any. When the appearance changes (schemeOf the view's palette is no
    // longer this one) the view renders all of its text again with a
    // renderer of the new scheme, rather than only the entries that changed.
    static std::optional<ColourScheme> renderedScheme(const QTextDocument &document);

    const QString &assistantName() const { return m_assistantName; }
    bool documentMode() const { return m_documentMode; }
    ColourScheme scheme() const { return m_scheme; }
    const ImageLookup &imageLookup() const { return m_imageLookup; }

    // Where a view keeps the pictures it shows, decoded beside the main
    // thread; until one arrives its image renders as not read yet. Without
    // one, a copy of the text decodes each picture as it renders it.
    void setPictureLookup(PictureLookup lookup) { m_pictureLookup = std::move(lookup); }
    // The picture of an image attachment shown fitted by `fit`.
    TranscriptPicture picture(const ConversationAttachment &attachment, const TranscriptPictureFit &fit) const;

    // Text is cut at TranscriptShownLimits::shown, for a view to lay out;
    // a copy keeps it whole.
    void keepWholeText() { m_wholeText = true; }
    TranscriptShownLimits limits() const;

    // The folders archives are written to. Once given, an archive notice
    // links its path only when it lies inside one of them, since any text
    // in a conversation can write a pruning mark.
    void setArchiveRoots(std::vector<std::filesystem::path> roots) { m_archiveRoots = std::move(roots); }
    const std::optional<std::vector<std::filesystem::path>> &archiveRoots() const { return m_archiveRoots; }

    // Makes a document ready to receive rendered text, once: no undo
    // history, and the responsive image objects registered with its layout
    // now or as soon as it has one. Rendering into a document before it is
    // laid out is much faster: Qt's layout visits every frame of the
    // document on every edit.
    static void prepare(QTextDocument &document);

private:
    QString m_assistantName;
    ImageLookup m_imageLookup;
    PictureLookup m_pictureLookup;
    bool m_documentMode = false;
    ColourScheme m_scheme = ColourScheme::light;
    bool m_wholeText = false;
    std::optional<std::vector<std::filesystem::path>> m_archiveRoots;
};

} // namespace quorl
