/*
 * Checks that HostEnvironment fills the storage variables from QStandardPaths only where they are
 * not already set. The environment belongs to the whole process, so the variables are cleared
 * before and after every test.
 */
#include "host/HostEnvironment.h"

#include <QtTest>

class HostEnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void unsetVariablesGetWritableLocations();
    void presetVariablesAreKept();

private:
    void unsetAll();
};

void HostEnvironmentTest::unsetAll()
{
    // The names come from the class itself, so a variable added there is cleared here without a
    // change to the test.
    for (const auto &variable : HostEnvironment::storageVariables())
        qunsetenv(variable.name.constData());
}

void HostEnvironmentTest::init()
{
    // Test mode makes QStandardPaths use separate directories for data and cache, away from the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    unsetAll();
}

void HostEnvironmentTest::cleanup()
{
    unsetAll();
}

void HostEnvironmentTest::unsetVariablesGetWritableLocations()
{
    HostEnvironment::applyStorageLocations();
    const QList<QPair<const char *, QStandardPaths::StandardLocation>> expected{
        {"KLV_HOME", QStandardPaths::HomeLocation},
        {"KLV_DOCUMENTS_HOME", QStandardPaths::DocumentsLocation},
        {"KLV_DATA_HOME", QStandardPaths::AppDataLocation},
        {"KLV_CACHE_HOME", QStandardPaths::CacheLocation},
        {"KLV_TMPDIR", QStandardPaths::TempLocation},
    };
    for (const auto &[name, location] : expected) {
        // Checked apart from the value, because an unset variable also reads as an empty string.
        QVERIFY2(qEnvironmentVariableIsSet(name), name);
        QCOMPARE(qEnvironmentVariable(name), QStandardPaths::writableLocation(location));
    }
}

void HostEnvironmentTest::presetVariablesAreKept()
{
    qputenv("KLV_DOCUMENTS_HOME", "/tmp/chosen-by-launcher");
    qputenv("KLV_TMPDIR", "");
    HostEnvironment::applyStorageLocations();
    QCOMPARE(qEnvironmentVariable("KLV_DOCUMENTS_HOME"), QStringLiteral("/tmp/chosen-by-launcher"));
    QVERIFY(qEnvironmentVariableIsSet("KLV_TMPDIR")); // set, even if empty, is the caller's choice
    QVERIFY(qEnvironmentVariable("KLV_TMPDIR").isEmpty());
    // Each variable is decided by itself: the two preset ones do not stop the others from being
    // filled in.
    QCOMPARE(qEnvironmentVariable("KLV_HOME"), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

QTEST_GUILESS_MAIN(HostEnvironmentTest)
#include "tst_host_environment.moc"
