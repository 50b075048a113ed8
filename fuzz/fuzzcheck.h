#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every target defines: libFuzzer calls it, and so does the replay driver
// of `make test` for each corpus and regression file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace orvalo::fuzz {

// A broken property is a crash like any other: libFuzzer keeps the input, the
// replay driver fails.
[[noreturn]] inline void broken(const char *property, const char *file, int line,
                                const QString &detail = {})
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(detail));
    std::abort();
}

// Bytes as a C string literal, for the reports of broken properties.
inline QString shown(const QByteArray &bytes)
{
    QString text = QStringLiteral("\"");
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            text += QStringLiteral("\\") + QLatin1Char(c);
        else if (u >= 0x20 && u < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return text + QLatin1Char('"');
}

} // namespace orvalo::fuzz

#define FUZZ_CHECK(condition, ...)                                                                 \
    ((condition)                                                                                   \
         ? void()                                                                                  \
         : orvalo::fuzz::broken(#condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__))
