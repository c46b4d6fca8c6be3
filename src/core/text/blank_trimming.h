#pragma once

#include <QString>

#include <string>

namespace quorl {

// The line without the spaces and tabs at either end. Other white space
// stays: line-oriented formats give it meaning.
QString trimmedOfBlanks(const QString &line);
std::string trimmedOfBlanks(const std::string &line);

// The text without any white space (line ends too) at either end.
std::string trimmedOfWhiteSpace(const std::string &text);
// Whether the text is empty or white space alone.
bool isBlankText(const std::string &text);

} // namespace quorl
