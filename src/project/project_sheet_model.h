#pragma once

#include "project/project_profile.h"

#include <QObject>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

struct ConventionGroup;

// The state behind the project setup sheet and the project settings page:
// the project's name, colour and conventions as the person edits them. It
// starts from the profile as read and says what to write page by page (or
// all at once), each write changing only what differs from the profile
// last read or written. The last failure is kept as one sentence shown
// under the page. Main thread only, while the reads and writes run
// elsewhere; changed() follows every change.
class ProjectSheetModel final : public QObject {
    Q_OBJECT

public:
    enum class Page { name = 0, conventions = 1, setup = 2 };

    static std::optional<Page> pageFromRawValue(int value);
    // "Name", "Conventions", "Set up".
    static std::string_view stepLabel(Page page);
    // The six conventions of the balanced preset.
    static std::set<std::string> defaultConventions();

    // What reading the profile gave: the profile, or why it could not be
    // read.
    struct Read {
        std::optional<ProjectProfile> profile;
        std::string failure;
    };
    // Reads the project's profile; any thread may.
    static Read read(const std::filesystem::path &project);
    // Writes `profile` over `previous`, the profile as last read or written;
    // why it failed, none when it was written. Any thread may.
    static std::optional<std::string> save(const std::filesystem::path &project, const ProjectProfile &profile,
                                           const ProjectProfile &previous);

    // What writing the whole profile gave: the profile the file holds for
    // the page now, why the write failed, or the sentence that says which
    // values of the page's another program had changed since the last read
    // and were kept.
    struct Written {
        ProjectProfile profile;
        std::optional<std::string> failure;
        std::optional<std::string> kept;
    };
    // save() for a page that stays open while other programs edit the file:
    // a value another program changed since `previous` is left as the file
    // has it, and said when the page had changed it too. Any thread may.
    static Written saveKeepingOthers(const std::filesystem::path &project, const ProjectProfile &profile,
                                     const ProjectProfile &previous);

    // Starts from the profile as read(), which the pages do off the main
    // thread.
    ProjectSheetModel(std::filesystem::path project, Read read, QObject *parent = nullptr);

    const std::filesystem::path &project() const { return m_project; }
    Page page() const { return m_page; }
    void setPage(Page page);
    // As typed, untrimmed.
    const std::string &name() const { return m_name; }
    void setName(std::string name);
    const std::optional<std::string> &colour() const { return m_colour; }
    void setColour(std::optional<std::string> colour);
    const std::set<std::string> &conventions() const { return m_conventions; }
    void setConventions(std::set<std::string> conventions);
    const std::set<std::string> &expanded() const { return m_expanded; }
    void toggleExpanded(const std::string &group);
    const std::optional<std::string> &error() const { return m_error; }
    const ProjectProfile &saved() const { return m_saved; }
    // Whether the profile as read had a name; fixed at creation.
    bool existing() const { return m_existing; }

    // The name trimmed of white space, else the folder's own name.
    std::string shownName() const;
    // The chosen catalogue conventions in catalogue order, then the chosen
    // ones of the saved list the catalogue lacks, in that list's order.
    std::vector<std::string> orderedConventions() const;
    // "2/6": the group's conventions chosen, of all its conventions.
    std::string count(const ConventionGroup &group) const;
    void toggle(const std::string &id);

    // What the page shown writes before the sheet moves on, none on the
    // last page: the sheet writes it off the main thread against saved()
    // and hands the end of the write to advanced().
    std::optional<ProjectProfile> pageProfile() const;
    // The end of a write of `from`'s part: the profile written and the next
    // page, or the failure in error() and the page kept.
    void advanced(Page from, const ProjectProfile &profile, std::optional<std::string> failure);
    void back();
    // Name, colour and conventions at once, for a page that writes them off
    // the main thread against saved() and hands the end of the write to
    // written(); the page stays.
    ProjectProfile wholeProfile() const;
    // The profile written, or why writing it failed.
    void written(const ProjectProfile &profile, std::optional<std::string> failure);
    // The end of saveKeepingOthers() of `asked`: the values the file kept
    // replace those asked for, unless they were changed again meanwhile,
    // and the sentence, when there is one, stays in error().
    void savedAll(const ProjectProfile &asked, Written result);

Q_SIGNALS:
    void changed();
    // Before changed(), when savedAll() put the file's values in place of
    // the person's: showing them is no edit to save.
    void replaced();

private:
    void setError(std::optional<std::string> error);

    std::filesystem::path m_project;
    Page m_page = Page::name;
    std::string m_name;
    std::optional<std::string> m_colour;
    std::set<std::string> m_conventions;
    std::set<std::string> m_expanded{"general"};
    std::optional<std::string> m_error;
    ProjectProfile m_saved;
    bool m_existing = false;
};

} // namespace quorl
