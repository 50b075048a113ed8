/*
 * Installs two translators on the application: Qt's Brazilian Portuguese catalogue if it can be
 * loaded, and a small built-in one that answers only for the file dialog.
 */
#include "qtwords.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvalo::ui {
namespace {

// The file dialog of Qt Quick's own dialogs, whose labels Qt 6.4 leaves in
// English.
class FileDialogWords : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "FileDialog") != 0)
            return {};
        if (qstrcmp(sourceText, "Filter") == 0)
            return QStringLiteral("Filtro");
        if (qstrcmp(sourceText, "File name") == 0)
            return QStringLiteral("Nome do arquivo");
        // A null string means "not known here", so Qt goes on to the next translator.
        return {};
    }
};

} // namespace

void loadQtWords(QCoreApplication &app)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    auto *base = new QTranslator(&app);
    if (base->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(base);
    else
        delete base;
    // Qt asks the translator installed last first, so these words win over the catalogue's for the
    // same labels.
    QCoreApplication::installTranslator(new FileDialogWords(&app));
}

} // namespace orvalo::ui
