#include "conversations/usage/context_limits.h"

#include "core/files/state_file.h"
#include "core/json/decoding_error.h"

#include <QString>
#include <QStringList>

namespace quorl {
namespace {

const char *modeName(CompactionMode mode)
{
    switch (mode) {
    case CompactionMode::off:
        return "off";
    case CompactionMode::atLimit:
        return "at_limit";
    case CompactionMode::atLimitAndWhenIdle:
        break;
    }
    return "at_limit_and_idle";
}

CompactionMode decodeMode(const JSONValue &value)
{
    const std::string text = decodeString(value, "compactionMode");
    for (CompactionMode mode : {CompactionMode::off, CompactionMode::atLimit, CompactionMode::atLimitAndWhenIdle})
        if (text == modeName(mode))
            return mode;
    throw DecodingError(DecodingError::Kind::dataCorrupted, "compactionMode",
                        "Cannot initialize CompactionMode from invalid String value " + text);
}

std::int64_t decodeInteger(const JSONValue &value, const std::string &path)
{
    if (const auto integer = value.integer())
        return *integer;
    throw DecodingError(DecodingError::Kind::typeMismatch, path, "Expected a whole number but found another kind of value.");
}

} // namespace

JSONValue ContextLimits::encode() const
{
    JSONValue byModel = JSONValue::makeObject();
    for (const auto &[key, limit] : compactTokenLimitByModel)
        byModel.set(key, JSONValue(limit));
    return JSONValue::makeObject({
        {"compactionMode", modeName(compactionMode)},
        {"compactTokenLimit", compactTokenLimit},
        {"compactTokenLimitByModel", byModel},
        {"preserveRecentTurns", preserveRecentTurns},
        {"idleFloorTokens", idleFloorTokens},
    });
}

ContextLimits ContextLimits::decode(const JSONValue &value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    ContextLimits limits;
    if (!value["compactionMode"].isNull())
        limits.compactionMode = decodeMode(value["compactionMode"]);
    else if (const JSONValue &older = value["compactAtTokenLimit"]; !older.isNull()) {
        if (older.kind() != JSONValue::Kind::boolean)
            throw DecodingError(DecodingError::Kind::typeMismatch, "compactAtTokenLimit",
                                "Expected a Boolean value but found another kind of value.");
        limits.compactionMode = older.boolean() ? CompactionMode::atLimitAndWhenIdle : CompactionMode::off;
    }
    if (!value["compactTokenLimit"].isNull())
        limits.compactTokenLimit = decodeInteger(value["compactTokenLimit"], "compactTokenLimit");
    const JSONValue &byModelValue = value["compactTokenLimitByModel"];
    if (!byModelValue.isNull() && !byModelValue.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "compactTokenLimitByModel",
                            "Expected an object but found another kind of value.");
    if (const JSONValue::Object *byModel = byModelValue.objectMembers())
        for (const auto &[key, limit] : *byModel)
            limits.compactTokenLimitByModel[key] = decodeInteger(limit, "compactTokenLimitByModel." + key);
    if (!value["preserveRecentTurns"].isNull())
        limits.preserveRecentTurns = decodeInteger(value["preserveRecentTurns"], "preserveRecentTurns");
    if (!value["idleFloorTokens"].isNull())
        limits.idleFloorTokens = decodeInteger(value["idleFloorTokens"], "idleFloorTokens");
    return limits;
}

std::string ContextLimits::modelKey(const std::string &model)
{
    QString key = QString::fromStdString(model).toLower().remove(QStringLiteral("[1m]"));
    qsizetype start = 0;
    qsizetype end = key.size();
    const auto blank = [&key](qsizetype at) { return key[at] == u' ' || key[at] == u'\t'; };
    while (start < end && blank(start))
        ++start;
    while (end > start && blank(end - 1))
        --end;
    key = key.mid(start, end - start);
    if (key.startsWith(QStringLiteral("claude-"))) {
        const QStringList pieces = key.split(u'-', Qt::SkipEmptyParts);
        if (pieces.size() >= 2)
            return pieces[1].toStdString();
    }
    return key.toStdString();
}

std::optional<std::int64_t> ContextLimits::softLimit(const std::string &model) const
{
    if (compactionMode == CompactionMode::off)
        return std::nullopt;
    const auto own = compactTokenLimitByModel.find(modelKey(model));
    const std::int64_t limit = own != compactTokenLimitByModel.end() ? own->second : compactTokenLimit;
    if (limit < 1)
        return std::nullopt;
    return limit;
}

std::optional<ContextLimits> ContextLimits::read(const std::filesystem::path &directory)
{
    const auto text = readStateFile(directory / contextLimitsFileName);
    if (!text)
        return std::nullopt;
    return decode(JSONValue::decode(*text));
}

void ContextLimits::write(const std::filesystem::path &directory) const
{
    writeStateFile(directory / contextLimitsFileName, prettyStateJSON(encode()));
}

} // namespace quorl
