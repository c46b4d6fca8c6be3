#pragma once

#include "record/vocabulary/vocabulary_work.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace quorl {

// Which items a backlog listing takes, judged by their resolution.
class ResolutionFilter {
public:
    enum class Case { any, unresolved, resolved };

    static ResolutionFilter any() { return ResolutionFilter(Case::any, std::nullopt); }
    static ResolutionFilter unresolved() { return ResolutionFilter(Case::unresolved, std::nullopt); }
    static ResolutionFilter resolved(Resolution resolution) { return ResolutionFilter(Case::resolved, resolution); }

    Case filterCase() const { return m_case; }
    // Set exactly for the resolved case.
    std::optional<Resolution> resolution() const { return m_resolution; }

    friend bool operator==(const ResolutionFilter &, const ResolutionFilter &) = default;

private:
    ResolutionFilter(Case filterCase, std::optional<Resolution> resolution)
        : m_case(filterCase), m_resolution(resolution)
    { }

    Case m_case;
    std::optional<Resolution> m_resolution;
};

} // namespace quorl

template <>
struct std::hash<quorl::ResolutionFilter> {
    std::size_t operator()(const quorl::ResolutionFilter &filter) const noexcept;
};
