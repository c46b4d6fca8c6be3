#pragma once

#include <QByteArray>

#include <optional>
#include <string>

namespace quorl {

class GovernanceStore;
class GovernanceUpdates;
struct GovernanceItem;
struct RegistryPattern;
struct YAMLValue;

// The registry's writers of pattern files, over the governance store's
// public operations so that the store never depends on the registry. Each
// announces its change through `updates` when one is given.

// Writes the registry copy as a new pattern file, or over the linked file it
// replaces, and returns the file as written.
GovernanceItem installRegistryPattern(const GovernanceStore &store, const RegistryPattern &pattern,
                                      const std::optional<GovernanceItem> &replacing, GovernanceUpdates *updates);

// Composes the file text from the frontmatter and body, refuses what the
// reader would refuse, and writes it: a new file without overwriting
// anything, a replacement atomically once the file is proven unchanged.
GovernanceItem writeRegistryPattern(const GovernanceStore &store, const YAMLValue &frontmatter,
                                    const std::string &body, const std::optional<GovernanceItem> &replacing,
                                    const std::string &name, GovernanceUpdates *updates);

// The bytes a publication sends: the six shared keys and the body.
QByteArray registryPublishContent(const GovernanceStore &store, const GovernanceItem &item,
                                  const std::string &visibility);

// Writes the registry keys of a publication into the file's frontmatter,
// keeping the file's own body and every other key.
GovernanceItem recordRegistryPublication(const GovernanceStore &store, const RegistryPattern &pattern,
                                         const GovernanceItem &item, const std::optional<std::string> &expectedHash,
                                         GovernanceUpdates *updates);

} // namespace quorl
