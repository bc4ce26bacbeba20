// SPDX-License-Identifier: GPL-3.0-or-later
// Turning off and restarting through logind: a stand-in login1 on a private
// bus answers as a real one may (granted, with a password prompt, refused,
// blocked by an inhibitor, silent), and each refusal reaches the user as the
// scheduler's message.
#include "platform/x11/LogindPower.h"
#include "FakeHintWindow.h"
#include "lumet/tasks/AutoTask.h"
#include "lumet/tasks/TaskLine.h"
#include "lumet/tasks/TaskScheduler.h"
#include "platform/fake/FakeClock.h"
#include "shared/TextListFile.h"
#include "support/EnvScope.h"
#include "support/EventWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Inhibitor
{
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};

} // namespace

Q_DECLARE_METATYPE(Inhibitor)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const Inhibitor& i)
{
    out.beginStructure();
    out << i.what << i.who << i.why << i.mode << i.uid << i.pid;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Inhibitor& i)
{
    in.beginStructure();
    in >> i.what >> i.who >> i.why >> i.mode >> i.uid >> i.pid;
    in.endStructure();
    return in;
}

// login1's manager as far as power goes: answers as told, records each call
// with its interactive argument and whether the message allows a prompt.
class FakeLogin1 : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QString can = QStringLiteral("yes"); // empty: never answers
    bool requestAnswers = true;
    QString requestError; // empty: the request is granted
    QString requestErrorMessage;
    QList<Inhibitor> inhibitors;
    QStringList calls;

public Q_SLOTS:
    QString CanPowerOff() { return answerCan(QStringLiteral("CanPowerOff")); }
    QString CanReboot() { return answerCan(QStringLiteral("CanReboot")); }
    void PowerOff(bool interactive) { answerRequest(QStringLiteral("PowerOff"), interactive); }
    void Reboot(bool interactive) { answerRequest(QStringLiteral("Reboot"), interactive); }
    QList<Inhibitor> ListInhibitors()
    {
        calls.append(QStringLiteral("ListInhibitors"));
        return inhibitors;
    }

private:
    QString answerCan(const QString& method)
    {
        calls.append(method);
        if (can.isEmpty())
            setDelayedReply(true); // and never reply
        return can;
    }
    void answerRequest(const QString& method, bool interactive)
    {
        calls.append(QStringLiteral("%1(%2%3)")
                         .arg(method, interactive ? "true" : "false",
                              message().isInteractiveAuthorizationAllowed() ? ", may prompt" : ""));
        if (!requestAnswers)
            setDelayedReply(true);
        else if (!requestError.isEmpty())
            sendErrorReply(requestError, requestErrorMessage);
    }
};

const Inhibitor kBackup{QStringLiteral("sleep:shutdown"),
                        QStringLiteral("Backup"),
                        QStringLiteral("Copying your files."),
                        QStringLiteral("block"),
                        1000,
                        42};
// Neither blocks turning off: one only delays it, one blocks sleep alone.
const Inhibitor kDelay{QStringLiteral("shutdown"),
                       QStringLiteral("Updates"),
                       QStringLiteral("Saving state"),
                       QStringLiteral("delay"),
                       0,
                       7};
const Inhibitor kSleepOnly{QStringLiteral("sleep"),
                           QStringLiteral("Player"),
                           QStringLiteral("Playing"),
                           QStringLiteral("block"),
                           1000,
                           9};

struct PowerCase
{
    const char* name;
    bool powerOff;
    QString can;
    bool requestAnswers;
    QString requestError;
    QString requestErrorMessage;
    QList<Inhibitor> inhibitors;
    QStringList expectedCalls;
    QString expectedMessage; // empty: nothing shown
};

void PrintTo(const PowerCase& c, std::ostream* os)
{
    *os << c.name;
}

// A private dbus-daemon, started from the test's own folder.
class PrivateBus
{
public:
    ~PrivateBus()
    {
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
    }
    // Its address; empty when it did not start.
    QByteArray start(const QString& socket)
    {
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1",
                                                    "--address=unix:path=" + socket});
        if (!m_bus.waitForStarted(10000) || !waitFor([&] { return m_bus.canReadLine(); }, 30000))
            return {};
        return m_bus.readLine().trimmed();
    }

private:
    QProcess m_bus;
};

class LogindPowerTest : public ::testing::TestWithParam<PowerCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qDBusRegisterMetaType<Inhibitor>();
        qDBusRegisterMetaType<QList<Inhibitor>>();
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("login1")); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A private dbus-daemon standing for the system bus, with `login1` on it.
    QByteArray startBus()
    {
        const QByteArray address = m_bus.start(path(QStringLiteral("bus")));
        if (address.isEmpty())
            return {};
        QDBusConnection service =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("login1"));
        if (!service.isConnected() ||
            !service.registerObject(QStringLiteral("/org/freedesktop/login1"), &login1,
                                    QDBusConnection::ExportAllSlots) ||
            !service.registerService(QStringLiteral("org.freedesktop.login1")))
            return {};
        return address;
    }

    QTemporaryDir m_dir;
    PrivateBus m_bus;
    FakeLogin1 login1;
};

TEST_P(LogindPowerTest, asksFirstPromptsAndNamesTheRefusal)
{
    const PowerCase& c = GetParam();
    const QByteArray address = startBus();
    ASSERT_FALSE(address.isEmpty()) << "no private bus with the stand-in login1";
    const EnvScope systemBus("DBUS_SYSTEM_BUS_ADDRESS", address);
    login1.can = c.can;
    login1.requestAnswers = c.requestAnswers;
    login1.requestError = c.requestError;
    login1.requestErrorMessage = c.requestErrorMessage;
    login1.inhibitors = c.inhibitors;

    // The system bus as the program reaches it; short time-outs for the
    // stand-in that never answers.
    LogindPower power(QDBusConnection::systemBus(), LogindPower::Timeouts{1500, 1500});
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(7, 5)));
    FakeHintWindow hint;
    QStringList shown;
    TaskSchedulerServices services;
    services.clock = &clock;
    services.hint = &hint;
    services.power = &power;
    services.taskTimerOn = [] { return true; };
    services.showMessage = [&](const QString& text) { shown.append(text); };
    SaveTextList(
        path(QStringLiteral("Tasks.lit")),
        {JoinTaskFields({"1", c.powerOff ? "1" : "2", "Power", "1", "", "7", "5", "", ""})});
    TAutoTask table;
    table.LoadFromFile(path(QStringLiteral("Tasks.lit")));
    TaskScheduler scheduler(std::move(services));
    scheduler.setTable(&table);
    scheduler.Timer2Timer();
    // Nothing waited for an answer inside the tick.
    EXPECT_TRUE(shown.isEmpty());

    if (c.expectedMessage.isEmpty()) {
        ASSERT_TRUE(waitFor([&] { return login1.calls.size() >= c.expectedCalls.size(); }, 30000))
            << login1.calls.join(QLatin1Char(' ')).toStdString();
        pumpEvents(300); // a message or another call would have come by now
    } else {
        ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 30000))
            << login1.calls.join(QLatin1Char(' ')).toStdString();
        pumpEvents(100);
    }
    EXPECT_EQ(login1.calls, c.expectedCalls);
    EXPECT_EQ(shown, c.expectedMessage.isEmpty() ? QStringList() : QStringList{c.expectedMessage});
}

const QString kDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");

INSTANTIATE_TEST_SUITE_P(
    Answers, LogindPowerTest,
    ::testing::Values(
        PowerCase{"turnOffGranted",
                  true,
                  "yes",
                  true,
                  {},
                  {},
                  {},
                  {"CanPowerOff", "PowerOff(true, may prompt)"},
                  {}},
        PowerCase{"restartAfterPassword",
                  false,
                  "challenge",
                  true,
                  {},
                  {},
                  {},
                  {"CanReboot", "Reboot(true, may prompt)"},
                  {}},
        PowerCase{"notAllowed",
                  true,
                  "no",
                  true,
                  {},
                  {},
                  {kDelay, kSleepOnly},
                  {"CanPowerOff", "ListInhibitors"},
                  "The computer could not be turned off: the system does not allow it."},
        PowerCase{"notAllowedWhileBlocked",
                  false,
                  "no",
                  true,
                  {},
                  {},
                  {kSleepOnly, kBackup},
                  {"CanReboot", "ListInhibitors"},
                  "The computer could not be restarted: \"Backup\" is blocking it (Copying your "
                  "files)."},
        PowerCase{"blockedByAnInhibitor",
                  true,
                  "challenge",
                  true,
                  kDenied,
                  "Operation inhibited by \"Backup\".",
                  {kBackup},
                  {"CanPowerOff", "PowerOff(true, may prompt)", "ListInhibitors"},
                  "The computer could not be turned off: \"Backup\" is blocking it (Copying your "
                  "files)."},
        PowerCase{"passwordRefused",
                  false,
                  "challenge",
                  true,
                  kDenied,
                  "Access denied.",
                  {},
                  {"CanReboot", "Reboot(true, may prompt)", "ListInhibitors"},
                  "The computer could not be restarted: Access denied."},
        PowerCase{"notSupported",
                  true,
                  "na",
                  true,
                  {},
                  {},
                  {},
                  {"CanPowerOff"},
                  "The computer could not be turned off: the system does not support it."},
        PowerCase{"silentQuery",
                  true,
                  "",
                  true,
                  {},
                  {},
                  {},
                  {"CanPowerOff"},
                  "The computer could not be turned off: the system did not answer."},
        PowerCase{"silentRequest",
                  false,
                  "yes",
                  false,
                  {},
                  {},
                  {},
                  {"CanReboot", "Reboot(true, may prompt)"},
                  "The computer could not be restarted: the system did not answer."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogindPower, noLoginManagerOrNoBusIsARefusal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrivateBus bus; // without login1
    const QString address = QString::fromUtf8(bus.start(dir.filePath(QStringLiteral("bus"))));
    ASSERT_FALSE(address.isEmpty());
    {
        LogindPower power(QDBusConnection::connectToBus(address, QStringLiteral("empty")));
        QStringList reasons;
        power.shutdown(true, [&](const QString& reason) { reasons.append(reason); });
        ASSERT_TRUE(waitFor([&] { return !reasons.isEmpty(); }, 30000));
        EXPECT_EQ(reasons,
                  QStringList{QStringLiteral("the system's login manager is not running")});
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("empty"));

    // No bus at all.
    LogindPower power(QDBusConnection::connectToBus(QStringLiteral("unix:path=") +
                                                        dir.filePath(QStringLiteral("none")),
                                                    QStringLiteral("none")));
    QStringList reasons;
    power.shutdown(false, [&](const QString& reason) { reasons.append(reason); });
    ASSERT_TRUE(waitFor([&] { return !reasons.isEmpty(); }, 30000));
    EXPECT_EQ(reasons, QStringList{QStringLiteral("the system bus cannot be reached")});
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace

#include "LogindPowerTest.moc"
