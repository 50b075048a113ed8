// A local Google for end-to-end tests and benchmarks (see googlestandin.h).
//   orvalo-google-standin [--port N] [--client-id ID] [--client-secret SECRET] [--seed FILE]
//                         [--tls FOLDER]
// prints "Listening on http://127.0.0.1:PORT" once it serves (https with --tls, which
// makes FOLDER/cert.pem and FOLDER/key.pem first: give cert.pem to the service as
// ORVALO_GOOGLE_CA_FILE, and to --browse as --ca, since the app opens https only); scripted over
// POST /standin/<command> with a JSON body (accounts, calendars, events, consent,
// expire-access-tokens, revoke-grants, fault, clear-faults, stats).
//   orvalo-google-standin --browse URL [--ca FILE] [--page FILE]
// is the user's browser: it opens URL, follows every redirect (the consent the
// stand-in was scripted to give, then the service's callback), prints the final
// status, address and heading (and writes the page itself to --page), and exits 0
// when the last page was not an error.
#include "googlestandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

using orvalo::testing::ConsentBrowser;
using orvalo::testing::GoogleStandIn;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port (0: any free one)."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("client-id"), QStringLiteral("The OAuth client it knows."),
         QStringLiteral("ID")},
        {QStringLiteral("client-secret"), QStringLiteral("That client's secret."),
         QStringLiteral("SECRET")},
        {QStringLiteral("seed"),
         QStringLiteral("JSON file with lists \"accounts\", \"calendars\", \"events\" and an "
                        "object \"consent\", as the /standin commands take them."),
         QStringLiteral("FILE")},
        {QStringLiteral("browse"), QStringLiteral("Open URL as the user's browser, then exit."),
         QStringLiteral("URL")},
        {QStringLiteral("ca"), QStringLiteral("A certificate the browser trusts (PEM)."),
         QStringLiteral("FILE")},
        {QStringLiteral("page"),
         QStringLiteral("With --browse: write the last page the browser showed to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("tls"),
         QStringLiteral("Serve https with a certificate made in FOLDER (cert.pem, key.pem)."),
         QStringLiteral("FOLDER")},
    });
    parser.process(app);

    if (parser.isSet(QStringLiteral("browse"))) {
        ConsentBrowser browser;
        if (parser.isSet(QStringLiteral("ca")))
            browser.trust(QSslCertificate::fromPath(parser.value(QStringLiteral("ca"))));
        const ConsentBrowser::Visit visit =
            browser.open(QUrl(parser.value(QStringLiteral("browse")), QUrl::StrictMode));
        std::printf("%d %s\n%s\n", visit.status, qPrintable(visit.url.toString()),
                    qPrintable(visit.heading()));
        if (parser.isSet(QStringLiteral("page"))) {
            QFile page(parser.value(QStringLiteral("page")));
            if (!page.open(QIODevice::WriteOnly) || page.write(visit.body) != visit.body.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(page.fileName()));
                return 2;
            }
        }
        return visit.status >= 200 && visit.status < 400 ? 0 : 1;
    }

    GoogleStandIn standIn;
    if (parser.isSet(QStringLiteral("client-id")))
        standIn.setClient(parser.value(QStringLiteral("client-id")),
                          parser.value(QStringLiteral("client-secret")));
    if (parser.isSet(QStringLiteral("seed"))) {
        QFile file(parser.value(QStringLiteral("seed")));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        const QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
        for (const char *list : {"accounts", "calendars", "events"}) {
            for (const QJsonValue &item : seed.value(QLatin1String(list)).toArray())
                standIn.script(QString::fromLatin1(list), item.toObject());
        }
        if (seed.contains(QStringLiteral("consent")))
            standIn.script(QStringLiteral("consent"),
                           seed.value(QStringLiteral("consent")).toObject());
    }
    const quint16 port = quint16(parser.value(QStringLiteral("port")).toUInt());
    bool listening = false;
    if (parser.isSet(QStringLiteral("tls"))) {
        const QString folder = parser.value(QStringLiteral("tls"));
        QString why;
        if (!GoogleStandIn::makeCertificate(folder, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        listening = standIn.startTls(folder + QStringLiteral("/cert.pem"),
                                     folder + QStringLiteral("/key.pem"), port);
    } else {
        listening = standIn.start(port);
    }
    if (!listening) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("Listening on %s\n", qPrintable(standIn.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
