#pragma once

#include "core/conversations/conversation.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorl::testing {

// Real quorl processes on the offscreen platform, on a temporary home, state
// folder and project of their own; whatever is still running at the end is
// killed.
class QuorlProcessFixture : public ::testing::Test {
protected:
    QuorlProcessFixture();
    ~QuorlProcessFixture() override;

    // The environment a start gets: this process's own with the temporary
    // home and state folder.
    QProcessEnvironment environment() const;
    QProcess &start(const QString &binary, const QStringList &arguments, const QProcessEnvironment &environment);
    bool waitForOutput(QProcess &process, const QByteArray &text);
    std::string log() const;
    bool logHas(const std::string &text) const;
    // A Claude conversation of the project in the state folder's list, for
    // a link to open.
    Conversation saveConversation() const;
    // Sends the signal and waits for the process to end on it as it quits.
    static void terminate(QProcess &process, int signalNumber = SIGTERM);

    QTemporaryDir temporary;
    std::filesystem::path root;
    std::filesystem::path state;
    std::filesystem::path project;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::map<QProcess *, QByteArray> outputs;
};

} // namespace quorl::testing
