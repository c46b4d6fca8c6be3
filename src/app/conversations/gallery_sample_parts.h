#pragma once

#include "app/agents/approval.h"
#include "conversations/transcript/transcript_entry.h"

#include <QColor>

#include <initializer_list>
#include <string>
#include <vector>

// The building blocks of the gallery's sample conversations, in a namespace
// of their own since their short names would clash with the application's.
namespace quorl::GallerySample {

TranscriptEntry made(std::string id, std::string role, std::string text);
TranscriptEntry tool(std::string id, std::string name, const char *input);
TranscriptEntry withResult(TranscriptEntry entry, std::string text, bool isError = false);
// A small picture drawn here, so the samples need no files of their own.
ConversationAttachment picture(std::string name, QColor from, QColor to);
// The envelope an agent's or the person's message arrives in.
std::string envelope(const std::string &from, const std::string &kind, const std::string &title,
                     const std::string &body);
JSONValue question(const char *header, const char *text, std::initializer_list<const char *> options,
                   bool multiSelect = false);
JSONValue codexQuestion(const char *id, const char *header, const char *text, bool isSecret = false);
Approval approval(std::string title, JSONValue detail);
Approval questionRequest(std::vector<JSONValue> questions);
// Sample Codex questions carry the id prefix that the gallery's connection
// accepts a reply to.
Approval codexQuestionRequest(int number, std::vector<JSONValue> questions, bool isBlocking);
Approval bashPermission();
// The exchange most samples start from.
TranscriptEntries opening();

} // namespace quorl::GallerySample
