// The installer of updates: a crash at any moment leaves a version that
// runs, a package that is unsafe or does not fit installs nothing.
#include "platform/updatefacility.h"
#include "platform/updateinstall.h"
#include "updatefixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo::platform;
using namespace updatefixtures;
using Kind = PackageEntry::Kind;

namespace {

// What one run of the installer program showed. A run that does not finish in time keeps these
// defaults, so its exit code of -1 matches neither success (0) nor refusal (2).
struct HelperRun
{
    bool killed = false;
    int exitCode = -1;
    QStringList steps;
    QString output;
};

HelperRun runHelper(const QStringList &arguments, const QString &wrapper = {})
{
    // The helper runs as a process of its own, so that it can die halfway without taking the test
    // along. Its destructor kills a helper that is still running after the timeout.
    QProcess helper;
    // One stream for both channels: the steps and the error sentence are looked for in the same
    // text.
    helper.setProcessChannelMode(QProcess::MergedChannels);
    if (wrapper.isEmpty())
        helper.start(QStringLiteral(INSTALL_HELPER), arguments);
    else
        helper.start(QStringLiteral("sh"),
                     QStringList{"-c", wrapper, "sh", QStringLiteral(INSTALL_HELPER)} + arguments);
    HelperRun run;
    if (!helper.waitForFinished(60000))
        return run;
    // CrashExit also covers death by a signal, which is how a run told to die at a step has to
    // end.
    run.killed = helper.exitStatus() == QProcess::CrashExit;
    run.exitCode = helper.exitCode();
    run.output = QString::fromUtf8(helper.readAll());
    // Its steps, without the log lines in between.
    for (const QString &line : run.output.split('\n', Qt::SkipEmptyParts))
        if (!line.contains(u':'))
            run.steps << line;
    return run;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and System bring in dot-named leftovers and dangling links, which a plain listing
    // would pass over. Sorting by name lets callers compare the list as it stands.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The install under test, made anew by init() with 0.1.18 as the current version.
    QString m_root;
    QString m_package;

private slots:
    void initTestCase()
    {
        // Built once and only read by the slots. The 200000 is the size of the audio library
        // inside, checked again after the install.
        m_package = m_dir.filePath("orvalo-0.1.19-linux-x86_64.tar.gz");
        QVERIFY(writePackage(m_package, releaseEntries("0.1.19", 200000)));
    }

    void init()
    {
        // Slots without data rows have no tag and share one folder name, so whatever an earlier
        // slot left is removed before the install is made.
        m_root = m_dir.filePath(QString("install-%1").arg(QTest::currentDataTag()));
        QDir(m_root).removeRecursively();
        QVERIFY(makeInstall(m_root, "0.1.18"));
    }

    void installsBesideTheRunningVersion()
    {
        // The arguments are the install folder, the package, the version to install and the
        // version that is running.
        HelperRun run = runHelper({m_root, m_package, "0.1.19", "0.1.18"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(runCurrent(m_root), QString("orvalo 0.1.19"));
        // symLinkTarget answers with an absolute path, hence the absolute path on the other side.
        QCOMPARE(QFile::symLinkTarget(m_root + "/current"),
                 QFileInfo(m_root + "/versions/0.1.19").absoluteFilePath());
        QCOMPARE(entriesOf(m_root + "/versions"), QStringList({"0.1.18", "0.1.19"}));
        const QString installed = m_root + "/versions/0.1.19";
        QCOMPARE(readAll(installed + "/share/orvalo/notes.txt"), QByteArray("Notas de 0.1.19\n"));
        QCOMPARE(QFile::symLinkTarget(installed + "/lib/liborvalo_audio.so"),
                 installed + "/lib/liborvalo_audio.so.1");
        QCOMPARE(QFileInfo(installed + "/lib/liborvalo_audio.so.1").size(), 200000);
        QVERIFY(QFileInfo(installed + "/bin/orvalo").isExecutable());
        QCOMPARE(InstallPlace(m_root).currentVersion(), QString("0.1.19"));
        // Takes the closing line off the list, so that the last six entries below are steps.
        QCOMPARE(run.steps.takeLast(), QString("installed"));
        QCOMPARE(run.steps.first(), QString("Prepared"));
        // One each for the program, the notes and the library; the library's link adds none.
        QCOMPARE(run.steps.filter("FileWritten").size(), 3);
        // This order carries the crash guarantee: the contents are synced before the folder is
        // placed, the new link is made before the switch, and old versions go only once the new
        // one is current.
        QCOMPARE(run.steps.mid(run.steps.size() - 6),
                 QStringList({"Unpacked", "Synced", "Placed", "LinkMade", "Switched", "Cleaned"}));
    }

    // Only the new version, the one before it and the running one stay.
    void removesVersionsBeyondThePreviousOne()
    {
        QVERIFY(QDir().mkpath(m_root + "/versions/0.1.16/bin"));
        QVERIFY(QDir().mkpath(m_root + "/versions/0.1.17/bin"));
        // The running version (0.1.17) differs here from the current one (0.1.18). Both stay
        // beside 0.1.19, and only 0.1.16 goes.
        QCOMPARE(runHelper({m_root, m_package, "0.1.19", "0.1.17"}).exitCode, 0);
        QCOMPARE(entriesOf(m_root + "/versions"), QStringList({"0.1.17", "0.1.18", "0.1.19"}));
        const QString next = m_dir.filePath("orvalo-0.1.20.tar.gz");
        QVERIFY(writePackage(next, releaseEntries("0.1.20")));
        // Now 0.1.19 is both running and current, so 0.1.17 and 0.1.18 go.
        QCOMPARE(runHelper({m_root, next, "0.1.20", "0.1.19"}).exitCode, 0);
        QCOMPARE(entriesOf(m_root + "/versions"), QStringList({"0.1.19", "0.1.20"}));
        QCOMPARE(runCurrent(m_root), QString("orvalo 0.1.20"));
    }

    // The installer dies at every step in turn: what `current` names always
    // runs (the old version until the switch, the new one from it), and the
    // next install finishes the job and clears what the dead one left.
    void aCrashAtAnyStepLeavesARunnableVersion_data()
    {
        QTest::addColumn<QString>("step");
        // Which occurrence of the step to die at: FileWritten comes three times, the others once.
        QTest::addColumn<int>("nth");
        QTest::addColumn<QString>("runs");
        QTest::newRow("prepared") << "Prepared" << 1 << "orvalo 0.1.18";
        QTest::newRow("first file written") << "FileWritten" << 1 << "orvalo 0.1.18";
        QTest::newRow("second file written") << "FileWritten" << 2 << "orvalo 0.1.18";
        QTest::newRow("last file written") << "FileWritten" << 3 << "orvalo 0.1.18";
        QTest::newRow("unpacked") << "Unpacked" << 1 << "orvalo 0.1.18";
        QTest::newRow("synced") << "Synced" << 1 << "orvalo 0.1.18";
        QTest::newRow("placed") << "Placed" << 1 << "orvalo 0.1.18";
        QTest::newRow("link made") << "LinkMade" << 1 << "orvalo 0.1.18";
        QTest::newRow("switched") << "Switched" << 1 << "orvalo 0.1.19";
        QTest::newRow("cleaned") << "Cleaned" << 1 << "orvalo 0.1.19";
    }
    void aCrashAtAnyStepLeavesARunnableVersion()
    {
        QFETCH(QString, step);
        QFETCH(int, nth);
        QFETCH(QString, runs);
        // An older version too, so that the clean-up has work to do.
        QVERIFY(QDir().mkpath(m_root + "/versions/0.1.17/bin"));
        // The two extra arguments name the step, and its occurrence, at which the helper dies.
        const HelperRun killed =
            runHelper({m_root, m_package, "0.1.19", "0.1.18", step, QString::number(nth)});
        QVERIFY2(killed.killed, qPrintable(killed.output));
        // The step is printed before the helper dies, so it must be the last one seen.
        QCOMPARE(killed.steps.last(), step);
        QCOMPARE(runCurrent(m_root), runs);

        // 0.1.18 is still given as the running version, even in the rows where `current` already
        // names 0.1.19, so it has to survive the clean-up while 0.1.17 goes.
        const HelperRun again = runHelper({m_root, m_package, "0.1.19", "0.1.18"});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(runCurrent(m_root), QString("orvalo 0.1.19"));
        QCOMPARE(entriesOf(m_root + "/versions"), QStringList({"0.1.18", "0.1.19"}));
        // Nothing else may remain beside these two, be it a half-unpacked folder or a link not yet
        // switched.
        QCOMPARE(entriesOf(m_root), QStringList({"current", "versions"}));
    }

    // Whatever could reach outside the new folder, or is not a release,
    // installs nothing and leaves nothing behind.
    void refusesUnsafeOrIncompletePackages_data()
    {
        QTest::addColumn<QList<PackageEntry>>("entries");
        const QString top = "orvalo-0.1.19-linux-x86_64/";
        // A valid program, so that in the rows that include it the second entry alone is to blame.
        const PackageEntry program{top + "bin/orvalo", Kind::File, programFor("0.1.19"), {}, 0755};
        QTest::newRow("absolute path")
            << QList<PackageEntry>{program, {"/tmp/orvalo-escape", Kind::File, "x", {}, 0644}};
        QTest::newRow("parent folder")
            << QList<PackageEntry>{program, {top + "../../escape", Kind::File, "x", {}, 0644}};
        // Seen from lib/, the first .. is the package's top folder and the second already leaves
        // it.
        QTest::newRow("link out of the package")
            << QList<PackageEntry>{program, {top + "lib/etc", Kind::Link, {}, "../../../../etc"}};
        QTest::newRow("absolute link")
            << QList<PackageEntry>{program, {top + "lib/etc", Kind::Link, {}, "/etc"}};
        // Each entry stays inside the package by itself, but lib/x would be written through the
        // link, into bin/.
        QTest::newRow("file through a link")
            << QList<PackageEntry>{program,
                                   {top + "lib", Kind::Link, {}, "bin"},
                                   {top + "lib/x", Kind::File, "x", {}, 0644}};
        // Refused although its target lies inside the package.
        QTest::newRow("hard link") << QList<PackageEntry>{
            program, {top + "bin/copy", Kind::HardLink, {}, top + "bin/orvalo"}};
        QTest::newRow("two top folders")
            << QList<PackageEntry>{program, {"other/bin/orvalo", Kind::File, "x", {}, 0755}};
        QTest::newRow("no program")
            << QList<PackageEntry>{{top + "README", Kind::File, "x", {}, 0644}};
        QTest::newRow("program not executable")
            << QList<PackageEntry>{{top + "bin/orvalo", Kind::File, "x", {}, 0644}};
    }
    void refusesUnsafeOrIncompletePackages()
    {
        QFETCH(QList<PackageEntry>, entries);
        const QString package = m_dir.filePath("unsafe.tar.gz");
        QVERIFY(writePackage(package, entries));
        const HelperRun run = runHelper({m_root, package, "0.1.19", "0.1.18"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(
            run.output.contains("O pacote de atualização está danificado; nada foi instalado."),
            qPrintable(run.output));
        QCOMPARE(runCurrent(m_root), QString("orvalo 0.1.18"));
        QCOMPARE(entriesOf(m_root + "/versions"), QStringList({"0.1.18"}));
        // Where the "absolute path" entry would have landed.
        QVERIFY(!QFileInfo::exists("/tmp/orvalo-escape"));
    }

    void refusesWhatIsNoPackage()
    {
        const QString package = m_dir.filePath("truncated.tar.gz");
        const QByteArray whole = readAll(m_package);
        // The first half is a valid start of a gzip stream, so the fault shows only while reading,
        // when some files may already be unpacked.
        QVERIFY(writeAll(package, whole.left(whole.size() / 2)));
        const HelperRun run = runHelper({m_root, package, "0.1.19", "0.1.18"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.contains("danificado"), qPrintable(run.output));
        QCOMPARE(entriesOf(m_root + "/versions"), QStringList({"0.1.18"}));
    }

    // On a disk that fills up while unpacking: one sentence, the running
    // version untouched, nothing half-written left. The install folder is a
    // small tmpfs in a mount namespace of the helper's own.
    void aFullDiskInstallsNothing()
    {
        // A failure, not a skip, so that the case cannot drop out unnoticed.
        if (QStandardPaths::findExecutable("unshare").isEmpty())
            QFAIL("unshare (util-linux) is needed to give the installer a small disk");
        const QString package = m_dir.filePath("big.tar.gz");
        // A library of 2 MiB cannot fit on the 1 MiB tmpfs mounted below.
        QVERIFY(writePackage(package, releaseEntries("0.1.19", 2 * 1024 * 1024)));
        // The install as it is, copied onto the small disk inside the namespace.
        const QString wrapper = "root=\"$2\"; seed=\"$2.seed\"; rm -rf \"$seed\"; mv \"$root\" "
                                "\"$seed\"; mkdir \"$root\"; "
                                "exec unshare -m" +
                                QString(geteuid() == 0 ? "" : "r") +
                                " sh -c 'mount -t tmpfs -o size=1m tmpfs \"$2\" && cp -a \"$3\"/. "
                                "\"$2\"/ && \"$1\" \"$2\" \"$4\" \"$5\" \"$6\"; "
                                "status=$?; cp -a \"$2\"/. \"$3.after\"/ 2>/dev/null; exit "
                                "$status' sh \"$1\" \"$root\" \"$seed\" \"$3\" \"$4\" \"$5\"";
        // Has to exist before the run: the tmpfs disappears with its namespace, so the inner shell
        // copies the result here. It saves the helper's exit status first, as cp would overwrite
        // it.
        QDir().mkpath(m_root + ".seed.after");
        // The outer shell gets the helper as $1 and the install folder as $2. The inner one has
        // the seed as $3, which moves the package and the two versions to $4, $5 and $6. Without
        // root, unshare also needs -r to be allowed to mount.
        const HelperRun run = runHelper({m_root, package, "0.1.19", "0.1.18"}, wrapper);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.contains("Não há espaço livre no disco para instalar a atualização."),
                 qPrintable(run.output));
        const QString after = m_root + ".seed.after";
        // Read from the copy: outside the namespace m_root is just an empty folder.
        QCOMPARE(entriesOf(after + "/versions"), QStringList({"0.1.18"}));
        QCOMPARE(runCurrent(after), QString("orvalo 0.1.18"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
