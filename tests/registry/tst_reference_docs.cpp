/*
 * Checks the Markdown reference against the QML types that exist. initTestCase registers the types
 * and reads the pages into m_entries, keyed by heading; the data function then merges the exported
 * names and the qmldir components into one row per name. The test function looks each name up and
 * searches its entry for an example and three list headings. The comparison runs one way, so an
 * entry whose name is not exported goes unnoticed.
 */
#include "app/KelvoTypeRegistry.h"
#include "app/QmlTypesWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Every QML type a game can name, native or a component of the module's qmldir, has its entry in
// docs/reference/<area>.md: a "## Name" heading, an example and the lists of properties, signals and methods.
class ReferenceDocsTest : public QObject
{
    Q_OBJECT

private:
    QHash<QString, QString> m_entries;

    static QStringList qmldirComponents()
    {
        QFile qmldir(QStringLiteral(":/qml/Kelvo/qmldir"));
        if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Takes a line such as "GameWindow 1.0 GameWindow.qml" and captures GameWindow. Lines that
        // start in lower case, such as "module" or "singleton" ones, do not match.
        static const QRegularExpression component(QStringLiteral("^([A-Z]\\w*) \\d+\\.\\d+ \\S+\\.qml$"));
        QStringList names;
        for (const QString &line : QString::fromUtf8(qmldir.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = component.match(line.trimmed());
            if (match.hasMatch())
                names.append(match.captured(1));
        }
        return names;
    }

    // Heading -> the text of its entry, over every page of the reference.
    static QHash<QString, QString> referenceEntries()
    {
        QHash<QString, QString> entries;
        const QDir reference(QStringLiteral(KELVO_SOURCE_DIR "/docs/reference"));
        for (const QString &page : reference.entryList({QStringLiteral("*.md")}, QDir::Files)) {
            QFile file(reference.filePath(page));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            // The split needs a space after exactly two hashes, so a "### Properties" line stays
            // inside its entry. Section 0 is the text before the first heading, hence the loop
            // from 1.
            const QStringList sections = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n## "));
            for (qsizetype i = 1; i < sections.size(); ++i) {
                const QString heading = sections.at(i).section(QLatin1Char('\n'), 0, 0).trimmed();
                // A heading that occurs twice keeps the text read last.
                entries.insert(heading, sections.at(i));
            }
        }
        return entries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        KelvoTypeRegistry::registerAll();
        m_entries = referenceEntries();
        QVERIFY2(!m_entries.isEmpty(), "no reference pages under docs/reference");
    }

    void everyRegisteredTypeHasAnEntry_data()
    {
        QTest::addColumn<QString>("typeName");
        QStringList names = QmlTypesWriter::exportedNames(QStringLiteral("Kelvo"))
            + QmlTypesWriter::exportedNames(QStringLiteral("Box2D")) + qmldirComponents();
        names.sort();
        // World is exported by both Kelvo and Box2D, and a row name should occur once.
        names.removeDuplicates();
        // An unreadable qmldir gives an empty list, not a failure, so two known names are required
        // before any row is added.
        QVERIFY(names.contains(QStringLiteral("World")) && names.contains(QStringLiteral("GameWindow")));
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyRegisteredTypeHasAnEntry()
    {
        QFETCH(QString, typeName);
        QVERIFY2(m_entries.contains(typeName),
                 qPrintable(QStringLiteral("%1 is registered but docs/reference has no \"## %1\" entry").arg(typeName)));
        const QString entry = m_entries.value(typeName);
        QVERIFY2(entry.contains(QLatin1String("```qml")), qPrintable(typeName + QStringLiteral(": no example")));
        for (const char *list : {"Properties", "Signals", "Methods"}) {
            // Multiline mode lets ^ and $ match at each line of the entry, so the word must fill a
            // line by itself or after "### ".
            const QRegularExpression heading(QStringLiteral("^(### )?%1$").arg(QLatin1String(list)),
                                             QRegularExpression::MultilineOption);
            QVERIFY2(entry.contains(heading), qPrintable(typeName + QStringLiteral(": no ") + QLatin1String(list)));
        }
    }
};

QTEST_GUILESS_MAIN(ReferenceDocsTest)
#include "tst_reference_docs.moc"
