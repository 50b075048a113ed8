/*
 * Drives a settings form against a planning service started inside the test process. init() builds
 * the chain from the bottom up: a service on a fresh SQLite file, a window harness signed in
 * through it, then the form wired to that window's services and user; cleanup() takes it down in
 * reverse. Tests change the form through its pause model and properties, wait for load() or
 * commit(), and then read the result back through the service instead of trusting the form. The
 * rules for pause names and changed pauses are static functions and are checked from plain values.
 */
#include "platform/localsettings.h"
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicetables.h"
#include "ui/settings/settingsform.h"
#include "windowharness.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

using Pause = PauseListModel::Pause;

// The settings dialog's rules, and its loading and saving against the real
// planning service.
class TestSettingsForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<SettingsForm> m_form;

    ServiceTables &services() { return m_window->services(); }
    // Asks the service for the routines and keeps those of kind "blocked", the kind the form shows
    // as pauses. What it returns is what was stored, whatever the form holds at that moment.
    QList<Routine> blocked()
    {
        QList<Routine> out;
        for (const Routine &routine : syncWait(services().routine.list()))
            if (routine.kind == u"blocked")
                out.append(routine);
        return out;
    }

private slots:
    void initTestCase()
    {
        // The failure test makes calls fail on purpose, which would otherwise fill the output with
        // warnings. The first rule matches the category orvalo.api alone, so one such as
        // orvalo.api.agent still prints its warnings.
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false"));
    }

    void finalNames_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("saved");
        // The blank name falls back to "Pausa", which is taken, so it becomes "Pausa 2". "pausa"
        // equals the first one when case is ignored and 2 is used up, so it gets 3 but keeps its
        // own lower case.
        QTest::newRow("blank and repeated in another case")
            << QStringList{"Pausa", "  ", "pausa"} << QStringList{"Pausa", "Pausa 2", "pausa 3"};
        QTest::newRow("distinct names are trimmed only")
            << QStringList{" Almoço ", "Café"} << QStringList{"Almoço", "Café"};
        // "café" clashes with "Café"; the suffix 2 is already typed by the user, so the next free
        // one is 3.
        QTest::newRow("a number already taken is skipped")
            << QStringList{"Café", "Café 2", "café"} << QStringList{"Café", "Café 2", "café 3"};
    }

    void finalNames()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, saved);
        QCOMPARE(SettingsForm::finalPauseNames(typed), saved);
    }

    void changedPauses()
    {
        // The days are out of order on purpose: the next check passes them sorted and must still
        // count as unchanged.
        const Pause loaded{"id", "Almoço", "12:00", "13:00", {5, 1, 3}};
        QVERIFY(!SettingsForm::pauseChanged(loaded, {"id", "Almoço", "12:00", "13:00", {1, 3, 5}},
                                            "Almoço"));
        // The name compared is the third argument, the final one after clashes are settled. A
        // pause the user never touched therefore counts as changed when it has to be renumbered.
        QVERIFY(SettingsForm::pauseChanged(loaded, loaded, "Almoço 2"));
        QVERIFY(SettingsForm::pauseChanged(loaded, {"id", "Almoço", "12:00", "13:15", {5, 1, 3}},
                                           "Almoço"));
        QVERIFY(
            SettingsForm::pauseChanged(loaded, {"id", "Almoço", "12:00", "13:00", {}}, "Almoço"));
    }

    void init()
    {
        // QTest calls init() before each test function and each data row, while m_dir lasts for
        // the whole run. The counter gives every call its own file, planning1.sqlite,
        // planning2.sqlite and so on, so no test sees another's routines.
        static int run = 0;
        m_service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl =
            "sqlite:" + m_dir.path() + QStringLiteral("/planning%1.sqlite").arg(++run);
        QString error;
        QVERIFY2(m_service->start(options, &error), qPrintable(error));
        m_window = std::make_unique<WindowHarness>(m_service->baseUrl().toString());
        m_window->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        m_form = std::make_unique<SettingsForm>();
        m_form->setServices(m_window->context().windowServices());
        m_form->setUser(m_window->context().userProvider());
    }

    void cleanup()
    {
        // The form uses the window's services and user, and the window talks to the service, so
        // each goes before what it depends on.
        m_form.reset();
        m_window.reset();
        m_service.reset();
    }

    void loadsPausesAndSavesOnlyWhatChanged()
    {
        RoutineFields lunch{"Almoço", QString("12:00"), QString("13:00"), "blocked", {5, 1, 3}};
        syncWait(services().routine.create(lunch));
        // A routine of another kind, there to prove that load() filters: of the two created, one
        // row is expected.
        RoutineFields focus{"Foco", QString("08:00"), QString("10:00"), "preference", {}};
        syncWait(services().routine.create(focus));

        QVERIFY(syncWait(m_form->load()));
        QCOMPARE(m_form->pauses()->rowCount(), 1); // preferences are not pauses
        QCOMPARE(m_form->property("dayStart").toString(), QStringLiteral("07:00"));

        // Nothing changed: nothing is sent, and the dialog closes.
        const QList<Routine> before = blocked();
        QSignalSpy saved(m_form.get(), &SettingsForm::saved);
        QVERIFY(syncWait(m_form->commit()));
        QCOMPARE(saved.count(), 1);
        // An untouched updatedAt shows that commit() wrote nothing to the stored pause, which the
        // saved signal alone would not prove.
        QCOMPARE(blocked().first().updatedAt, before.first().updatedAt);

        // Two new pauses with clashing names, a changed window; then the
        // loaded pause is removed.
        m_form->pauses()->add();
        m_form->pauses()->add();
        // One new pause is typed as "almoço", which clashes with the loaded "Almoço" and is saved
        // as "almoço 2". The other keeps its default and is saved as "Pausa".
        m_form->pauses()->setName(1, "almoço");
        m_form->setProperty("dayStart", "08:00");
        m_form->setProperty("dayEnd", "21:30");
        QVERIFY(syncWait(m_form->commit()));
        QStringList names;
        for (const Routine &routine : blocked())
            names << routine.name;
        // The sort compares character codes, so capitals come before small letters and "almoço 2"
        // ends up last, after "Pausa".
        names.sort();
        QCOMPARE(names, (QStringList{"Almoço", "Pausa", "almoço 2"}));
        const QString me = m_window->context().userProvider()->user()->id;
        QCOMPARE(syncWait(services().user.getUserById(me)).startTime,
                 std::optional<QString>("08:00"));
        // The start was read from the service; the end is read from the signed-in user held by the
        // window, which commit() must update as well, without a new sign-in.
        QCOMPARE(m_window->context().userProvider()->user()->endTime,
                 std::optional<QString>("21:30"));

        QVERIFY(syncWait(m_form->load()));
        QCOMPARE(m_form->pauses()->rowCount(), 3);
        QCOMPARE(m_form->property("dayStart").toString(), QStringLiteral("08:00"));
        // Removing a row changes the model alone; the stored routine goes with the commit, leaving
        // two of three.
        m_form->pauses()->remove(0);
        QVERIFY(syncWait(m_form->commit()));
        QCOMPARE(blocked().size(), 2);
    }

    void failuresKeepTheDialogOpenWithTheirSentence()
    {
        QVERIFY(syncWait(m_form->load()));
        // Something has to differ here: an unchanged form sends nothing and commit() would succeed
        // even with the service gone.
        m_form->setProperty("dayStart", "09:00");
        m_service.reset();
        QSignalSpy saved(m_form.get(), &SettingsForm::saved);
        QVERIFY(!syncWait(m_form->commit()));
        QCOMPARE(saved.count(), 0);
        // The call's English ("Failed to update user") stays in the log.
        QCOMPARE(m_form->error(), QStringLiteral("Erro ao salvar configurações"));
        // The flags must fall back after a failure too, or the dialog would stay busy and could
        // not be tried again.
        QVERIFY(!m_form->saving());

        QVERIFY(!syncWait(m_form->load()));
        QVERIFY(!m_form->error().isEmpty());
        QVERIFY(!m_form->loading());
    }

    void aLoadAnsweringAfterCloseChangesNothing()
    {
        // Control does not return to this test's event loop between the two calls, so an answer to
        // the load can arrive only after close().
        m_form->open();
        m_form->close();
        QTest::qWait(0);
        QVERIFY(!m_form->loading());
        QTRY_COMPARE(m_form->pauses()->rowCount(), 0);
    }

    void secondsDisplayIsWrittenAtOnce()
    {
        platform::LocalSettings &settings = m_window->context().windowServices()->settings();
        m_form->setSecondsDisplay(SettingsForm::SecondsDisplay::Always);
        QCOMPARE(settings.value(SettingsForm::kSecondsKey), QStringLiteral("always"));
        // A stored value the form does not know reads as Last5 instead of failing.
        settings.setItem(SettingsForm::kSecondsKey, "bogus");
        QCOMPARE(SettingsForm::readSecondsDisplay(settings), SettingsForm::SecondsDisplay::Last5);
        // Written past the form, so the new value can reach it only by load() reading the settings
        // again.
        settings.setItem(SettingsForm::kSecondsKey, "never");
        QVERIFY(syncWait(m_form->load()));
        QCOMPARE(m_form->secondsDisplay(), SettingsForm::SecondsDisplay::Never);
    }
};

QTEST_MAIN(TestSettingsForm)
#include "tst_settingsform.moc"
