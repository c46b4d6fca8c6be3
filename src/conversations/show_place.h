#pragma once

#include "platform/browsers/browser_choice.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QUrl>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;
struct Show;
struct Surface;

// Where the person looks at a show: the surface, its target, the show's own
// address, the browser the surface asks for and, for a simulator, the
// device of the environment the story is built in. Worked out from the
// record whenever a view needs it, never stored.
struct ShowPlace {
    // The one way a place opens.
    struct Opening {
        enum class Kind { web, simulator, file };

        Kind kind = Kind::web;
        // The web address or the local file.
        QUrl url;
        // A simulator's udid and the link to open inside it.
        std::string udid;
        std::optional<std::string> link;

        static Opening web(QUrl url) { return {Kind::web, std::move(url), {}, {}}; }
        static Opening simulator(std::string udid, std::optional<std::string> link)
        {
            return {Kind::simulator, {}, std::move(udid), std::move(link)};
        }
        static Opening file(QUrl url) { return {Kind::file, std::move(url), {}, {}}; }

        bool operator==(const Opening &) const = default;
    };

    std::string surface;
    SurfaceKind kind = SurfaceKind::browser;
    std::string target;
    std::optional<std::string> address;
    std::optional<BrowserChoice> browser;
    std::optional<std::string> device;

    ShowPlace() = default;
    // The address trimmed, with nothing left meaning none; an empty device
    // is none.
    ShowPlace(const Surface &surface, const std::optional<std::string> &address,
              const std::optional<std::string> &device);

    bool operator==(const ShowPlace &) const = default;

    // Only a simulator's place reads the record: the device of the
    // environment the show's story was picked up into, closed or not.
    static ShowPlace of(const Show &show, const Surface &surface, StoreSession &session);

    // The local file a text names. An agent writes the address, and the
    // desktop would hand any file to its default application, which runs
    // scripts and launchers; so only recordings, images and PDFs count,
    // in every form the text may take.
    static std::optional<QUrl> file(const std::string &text);

    std::optional<Opening> opening() const;
    // The web address: the show's own, or its path resolved against a web
    // target, or the target.
    std::optional<QUrl> url() const;
    std::optional<std::string> simulatorID() const;
    // The one line every view shows and copies. A simulator is named by its
    // udid: this computer has no simulator tool to list device names.
    std::string line() const;

private:
    static std::optional<QUrl> webURL(const std::string &text);
};

} // namespace quorl
