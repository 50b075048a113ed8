#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::platform {

// A version as semantic versioning 2.0.0 writes it: MAJOR.MINOR.PATCH, an
// optional pre-release after "-" and optional build metadata after "+".
struct SemanticVersion
{
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;
    QString build;

    // Nothing when `text` is not such a version (leading zeros, empty
    // identifiers, a "v" in front, spaces).
    static std::optional<SemanticVersion> parse(QStringView text);
};

// Precedence: below zero when `a` comes first, zero when they rank alike
// (build metadata is not looked at), above zero when `a` is later.
int compareVersions(const SemanticVersion &a, const SemanticVersion &b);

} // namespace orvalo::platform
