/*
 * Produces a self-contained result page and the response headers that belong with it. Both draw on
 * the same style sheet: the page embeds it, and the policy names its SHA-256 hash, so the two must
 * be sent together and built from identical bytes. Heading and lines are escaped on the way in,
 * while the markup around them is fixed.
 */
#include "service/wire/htmlpage.h"

#include <QCryptographicHash>

namespace orvalo::service::wire {

namespace {

// The single source of the style for page and policy, so an edit here changes the hash along with
// it.
const QByteArray &styleSheet()
{
    static const QByteArray style = QByteArrayLiteral(
        "html{height:100%}"
        "body{margin:0;min-height:100%;display:flex;align-items:center;justify-content:center;"
        "background:#0a0d15 radial-gradient(130% 100% at 50% -10%,#161d2e,#0a0d15 68%) "
        "no-repeat;color:#e9ecf3;font:15px/1.55 Inter,system-ui,-apple-system,'Segoe UI',"
        "Roboto,sans-serif}"
        ".card{box-sizing:border-box;width:min(440px,calc(100% - 32px));padding:40px 32px;"
        "background:#0f1420;border:1px solid #1c2333;border-radius:16px;text-align:center;"
        "box-shadow:0 24px 64px rgba(0,0,0,.45)}"
        ".mark{width:64px;height:64px;margin:0 auto 24px;border-radius:50%;display:flex;"
        "align-items:center;justify-content:center}"
        ".ok .mark{background:rgba(34,197,94,.14);box-shadow:0 0 36px rgba(34,197,94,.45);"
        "color:#22c55e}"
        ".fail .mark{background:rgba(239,68,68,.14);box-shadow:0 0 36px rgba(239,68,68,.45);"
        "color:#ef4444}"
        "svg{width:32px;height:32px;fill:none;stroke:currentColor;stroke-width:2.5;"
        "stroke-linecap:round;stroke-linejoin:round}"
        "h1{margin:0 0 12px;font-family:Marcellus,Georgia,serif;font-weight:400;font-size:26px;"
        "line-height:1.3}"
        "p{margin:4px 0;color:#b4bccd}");
    return style;
}

} // namespace

QByteArray outcomePageHtml(const OutcomePage &page)
{
    // A tick or a cross, drawn inline because the policy allows no images. Its color comes from
    // the "ok" or "fail" class through currentColor.
    const QByteArray mark = page.success ? QByteArrayLiteral("<path d=\"M5 12.5l4.5 4.5L19 7.5\"/>")
                                         : QByteArrayLiteral("<path d=\"M6 6l12 12M18 6L6 18\"/>");
    QByteArray html;
    html += "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<meta name=\"referrer\" content=\"no-referrer\"><title>Orvalo</title><style>";
    // The browser hashes everything between the style tags, so even one added space or line break
    // here would make it refuse the style.
    html += styleSheet();
    html += "</style></head><body><main class=\"card ";
    html += page.success ? "ok\" role=\"status\">" : "fail\" role=\"alert\">";
    // Escaping comes before the text joins the markup: a heading "a<b" is sent as "a&lt;b" and
    // shows as typed.
    html += "<div class=\"mark\" aria-hidden=\"true\"><svg viewBox=\"0 0 24 24\">" + mark +
            "</svg></div><h1>" + page.heading.toHtmlEscaped().toUtf8() + "</h1>";
    for (const QString &line : page.lines)
        html += "<p>" + line.toHtmlEscaped().toUtf8() + "</p>";
    html += "</main></body></html>\n";
    return html;
}

QList<QPair<QByteArray, QByteArray>> outcomePageHeaders()
{
    // Hashed once, on the first call, since the style is constant. The last three directives are
    // spelled out because default-src does not cover them.
    static const QByteArray policy =
        "default-src 'none'; style-src 'sha256-" +
        QCryptographicHash::hash(styleSheet(), QCryptographicHash::Sha256).toBase64() +
        "'; img-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    // X-Frame-Options says the same as frame-ancestors, for browsers that do not know that
    // directive.
    return {{"Content-Security-Policy", policy},
            {"Referrer-Policy", "no-referrer"},
            {"X-Content-Type-Options", "nosniff"},
            {"X-Frame-Options", "DENY"}};
}

} // namespace orvalo::service::wire
