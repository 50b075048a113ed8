/*
 * Converts session records between structs and JSON. parseAuthData takes the strict path for raw
 * text: it checks for content, then syntax, then an object at the top, then repeated keys, and
 * finally hands the object to authDataFromJson, which uses userDataFromJson for the nested user.
 * The order matters, because the scan for repeated keys relies on text the parser has accepted.
 * Errors found in the raw text carry a line and column; errors about single fields do not.
 */
#include "authdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <vector>

namespace orvalo::shell {
namespace {

bool readText(const QJsonObject &json, const char *key, QString *out, QString *error)
{
    const auto it = json.constFind(QLatin1String(key));
    if (it == json.constEnd()) {
        *error = QStringLiteral("missing field `%1`").arg(QLatin1String(key));
        return false;
    }
    if (!it->isString()) {
        *error = QStringLiteral("invalid type for `%1`: expected a string").arg(QLatin1String(key));
        return false;
    }
    *out = it->toString();
    return true;
}

QString position(const QByteArray &text, qsizetype offset)
{
    int line = 1;
    int column = 0;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return QStringLiteral("at line %1 column %2").arg(line).arg(column);
}

// Walks syntactically valid JSON and reports the first key that appears
// twice in the same object, with its offset.
bool findDuplicateKey(const QByteArray &text, QString *key, qsizetype *offset)
{
    struct Frame
    {
        bool isObject;
        QList<QByteArray> keys;
        bool expectKey;
    };
    std::vector<Frame> stack;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            stack.push_back({true, {}, true});
        } else if (c == '[') {
            stack.push_back({false, {}, false});
        } else if (c == '}' || c == ']') {
            // Every closing bracket has its frame here because the text has passed the parser; on
            // unbalanced text this would pop an empty stack.
            stack.pop_back();
        } else if (c == ',') {
            if (!stack.empty() && stack.back().isObject)
                stack.back().expectKey = true;
        } else if (c == '"') {
            const qsizetype start = i;
            QByteArray raw;
            // Steps over the whole string, so braces and commas inside it do not disturb the
            // stack. A backslash takes the next character with it, which keeps an escaped quote
            // from ending the string.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    raw.append(text[i++]);
                raw.append(text[i]);
            }
            if (!stack.empty() && stack.back().isObject && stack.back().expectKey) {
                // Compare decoded keys, so "a" and "\u0061" count as the same.
                const QByteArray probe = "[\"" + raw + "\"]";
                const QByteArray decoded =
                    QJsonDocument::fromJson(probe).array().at(0).toString().toUtf8();
                // In {"a":{"a":1},"a":2} the inner a is kept in a frame of its own and does not
                // clash; the third one matches the first and is reported at offset 13.
                if (stack.back().keys.contains(decoded)) {
                    *key = QString::fromUtf8(decoded);
                    *offset = start;
                    return true;
                }
                stack.back().keys.append(decoded);
                // The next string is this key's value, not a key, until a comma in the same object
                // sets the flag again.
                stack.back().expectKey = false;
            }
        }
    }
    return false;
}

QByteArray quoted(const QString &text)
{
    // The array wrapper gives the JSON escaping of one string; strip it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cuts off just the outer brackets; the quotation marks stay, so callers add none of their
    // own.
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

std::optional<UserData> userDataFromJson(const QJsonObject &json, QString *error)
{
    UserData user;
    QString reason;
    // The first failing field ends the chain, so the reason names one field, in the order id,
    // name, email.
    if (!readText(json, "id", &user.id, &reason) || !readText(json, "name", &user.name, &reason) ||
        !readText(json, "email", &user.email, &reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return user;
}

std::optional<AuthData> authDataFromJson(const QJsonObject &json, QString *error)
{
    AuthData data;
    QString reason;
    if (!readText(json, "token", &data.token, &reason) ||
        !readText(json, "refresh_token", &data.refresh_token, &reason)) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    const auto user = json.constFind(QLatin1String("user"));
    if (user == json.constEnd() || !user->isObject()) {
        if (error)
            *error = user == json.constEnd()
                         ? QStringLiteral("missing field `user`")
                         : QStringLiteral("invalid type for `user`: expected an object");
        return std::nullopt;
    }
    auto parsedUser = userDataFromJson(user->toObject(), &reason);
    if (!parsedUser) {
        if (error)
            *error = QStringLiteral("user: ") + reason;
        return std::nullopt;
    }
    data.user = *parsedUser;
    return data;
}

// Unlike the two functions above, this one writes through error without a null test, so it needs a
// valid pointer.
std::optional<AuthData> parseAuthData(const QByteArray &text, QString *error)
{
    if (text.trimmed().isEmpty()) {
        *error = QStringLiteral("unexpected end of input %1").arg(position(text, text.size()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString() + u' ' + position(text, parseError.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("expected an object %1").arg(position(text, 0));
        return std::nullopt;
    }
    QString duplicate;
    qsizetype offset = 0;
    if (findDuplicateKey(text, &duplicate, &offset)) {
        *error = QStringLiteral("duplicate field `%1` %2").arg(duplicate, position(text, offset));
        return std::nullopt;
    }
    return authDataFromJson(doc.object(), error);
}

QByteArray serializeAuthData(const AuthData &data)
{
    // Built by hand because QJsonObject sorts its keys, which would put refresh_token before
    // token. quoted escapes each value.
    QByteArray out;
    out += "{\"token\":" + quoted(data.token);
    out += ",\"refresh_token\":" + quoted(data.refresh_token);
    out += ",\"user\":{\"id\":" + quoted(data.user.id);
    out += ",\"name\":" + quoted(data.user.name);
    out += ",\"email\":" + quoted(data.user.email) + "}}";
    return out;
}

QJsonObject toJson(const UserData &user)
{
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("name"), user.name},
            {QStringLiteral("email"), user.email}};
}

QJsonObject toJson(const AuthData &data)
{
    return {{QStringLiteral("token"), data.token},
            {QStringLiteral("refresh_token"), data.refresh_token},
            {QStringLiteral("user"), toJson(data.user)}};
}

} // namespace orvalo::shell
