#pragma once

#include <QString>

#include <string>

namespace quorl {

// The line without the spaces and tabs at either end. Other white space
// stays: line-oriented formats give it meaning.
QString trimmedOfBlanks(const QString &line);
std::string trimmedOfBlanks(const std::string &line);

} // namespace quorl
