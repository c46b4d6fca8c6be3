#pragma once

class QRegularExpression;
class QString;

namespace quorl {

// A regular expression whose \w, \d, \s and \b take letters, digits and
// spaces of every script, as the words people and agents write are not all
// ASCII.
QRegularExpression unicodePattern(const QString &source);

} // namespace quorl
