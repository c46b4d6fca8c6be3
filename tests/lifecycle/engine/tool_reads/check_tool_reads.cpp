// Holds the keys the agents' tool catalogue offers against the keys the
// handlers read while the engine's tests ran (as tool_reads_recorder.cpp
// wrote them down): a key no handler reads is one the agent would send in
// vain, and a word list no handler held against the words it takes may
// offer words it refuses. Runs after the engine's tests; when only some of
// them ran, the reads say too little and the check is skipped.
//
// check_tool_reads <folder of the recorded reads>

#include "lifecycle/engine/tools/tool_arguments.h"
#include "lifecycle/engine/tools/tool_schemas.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

constexpr int skipped = 77;

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Every key path a schema offers, in the form the reads are written in;
// a key with a word list is there once more as its words' read.
void offeredKeys(const quorl::JSONValue &schema, const QString &path, QStringList &keys)
{
    if (schema["type"].string() == "array") {
        offeredKeys(schema["items"], path + QStringLiteral("[]"), keys);
        return;
    }
    const quorl::JSONValue::Object *properties = schema["properties"].objectMembers();
    if (!properties)
        return;
    for (const auto &[key, property] : *properties) {
        const QString name = path.isEmpty() ? QString::fromStdString(key) : path + u'.' + QString::fromStdString(key);
        keys << name;
        if (property["enum"].kind() == quorl::JSONValue::Kind::array)
            keys << name + QString::fromUtf8(quorl::ToolArguments::wordsRead.data(),
                                             qsizetype(quorl::ToolArguments::wordsRead.size()));
        offeredKeys(property, name, keys);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_tool_reads <folder of the recorded reads>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QStringList roll = linesOf(folder.filePath(QStringLiteral("tests")));
    QStringList notRun;
    for (const QString &test : roll)
        if (!test.contains(QStringLiteral("DISABLED_")) && !folder.exists(QStringLiteral("read.") + test))
            notRun << test;
    if (roll.isEmpty() || !notRun.isEmpty()) {
        std::printf("Not checked: %lld of the engine's %lld tests did not run.\n",
                    static_cast<long long>(roll.isEmpty() ? 0 : notRun.size()), static_cast<long long>(roll.size()));
        return skipped;
    }

    QSet<QString> read;
    for (const QString &file : folder.entryList({QStringLiteral("read.*")}, QDir::Files))
        for (const QString &line : linesOf(folder.filePath(file)))
            read.insert(line);

    QStringList unread;
    for (const quorl::JSONValue &tool : quorl::toolCatalogue()["tools"].array()) {
        const QString name = QString::fromStdString(tool["name"].string().value_or(""));
        QStringList keys;
        offeredKeys(tool["input"], {}, keys);
        for (const QString &key : keys)
            if (!read.contains(name + u' ' + key))
                unread << name + QStringLiteral(": ") + key;
    }
    if (!unread.isEmpty()) {
        std::printf("The catalogue offers keys, or word lists, that no handler read in the engine's tests:\n");
        for (const QString &key : unread)
            std::printf("  %s\n", qPrintable(key));
        return 1;
    }
    std::printf("Every key of the %lld tools was read by a handler.\n",
                static_cast<long long>(quorl::toolCatalogue()["tools"].array().size()));
    return 0;
}
