/*
 * Turns the command line into a set of options and writes the help text. parse() starts from the
 * defaults in the class, overwrites what the arguments name and returns at the first problem with
 * the error text filled in, so the options after it stay unread. A caller has to look at isValid()
 * and helpRequested() before it uses any other value. Both the help and the check of --scenes take
 * their names from the scene catalog.
 */
#include "BenchOptions.h"

#include "BenchScene.h"

#include <QCommandLineParser>

QString BenchOptions::helpText()
{
    QStringList names;
    const QList<BenchScene> scenes = BenchScene::catalog();
    for (const BenchScene &scene : scenes)
        names.append(scene.name);
    // The names come from the catalog, but the defaults 30, 5 and 20 are typed out here and have
    // to change together with the member initialisers in the header.
    return QStringLiteral(
               "Usage: kelvo-bench [options]\n"
               "Runs every scene through Kelvo and through its peer, alternating, and prints one line per scene.\n"
               "\n"
               "Options:\n"
               "  --out DIR        write results.json and results.txt into DIR\n"
               "  --scenes A,B     run only these scenes (%1)\n"
               "  --frames N       measure N frames (steps, starts) per side in every scene\n"
               "  --warmup N       untimed frames per side before measuring (default 30)\n"
               "  --rounds N       turns each side takes, alternating (default 5)\n"
               "  --budget S       seconds of measured frames per side and scene at most (default 20)\n"
               "  --scenes-dir DIR read the scene documents from DIR\n"
               "  --help           show this text\n")
        .arg(names.join(QLatin1Char(',')));
}

// Writes to `value` only on success, so a rejected text leaves the default in place. "12x", "2.5",
// an empty text and a number too large for an int all fail in toInt().
bool BenchOptions::parseCount(const QString &text, int minimum, int *value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok);
    if (!ok || parsed < minimum)
        return false;
    *value = parsed;
    return true;
}

BenchOptions BenchOptions::parse(const QStringList &arguments)
{
    BenchOptions options;
    options.m_scenesDirectory = QStringLiteral(KELVO_BENCH_SCENES_DIR);
    QCommandLineParser parser;
    // The third argument is what makes an option take a value; --help has none and is a plain
    // switch. The descriptions stay empty because helpText() writes its own.
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption scenes(QStringLiteral("scenes"), QString(), QStringLiteral("A,B"));
    const QCommandLineOption frames(QStringLiteral("frames"), QString(), QStringLiteral("N"));
    const QCommandLineOption warmup(QStringLiteral("warmup"), QString(), QStringLiteral("N"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QString(), QStringLiteral("N"));
    const QCommandLineOption budget(QStringLiteral("budget"), QString(), QStringLiteral("S"));
    const QCommandLineOption scenesDir(QStringLiteral("scenes-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({out, scenes, frames, warmup, rounds, budget, scenesDir, help});

    // parse() reports a bad option back, where process() would print it and end the program. It
    // expects the program name as the first argument.
    if (!parser.parse(arguments)) {
        options.m_error = parser.errorText();
        return options;
    }
    // Tested before the values, so `--help --frames x` still shows the help.
    if (parser.isSet(help)) {
        options.m_help = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.m_error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().join(QLatin1Char(' ')));
        return options;
    }
    options.m_outputDirectory = parser.value(out);
    if (parser.isSet(scenesDir))
        options.m_scenesDirectory = parser.value(scenesDir);
    if (parser.isSet(frames) && !parseCount(parser.value(frames), 1, &options.m_frames)) {
        options.m_error = QStringLiteral("invalid --frames '%1': expected a whole number of at least 1").arg(parser.value(frames));
        return options;
    }
    if (parser.isSet(warmup) && !parseCount(parser.value(warmup), 0, &options.m_warmupFrames)) {
        options.m_error = QStringLiteral("invalid --warmup '%1': expected a whole number of at least 0").arg(parser.value(warmup));
        return options;
    }
    if (parser.isSet(rounds) && !parseCount(parser.value(rounds), 1, &options.m_rounds)) {
        options.m_error = QStringLiteral("invalid --rounds '%1': expected a whole number of at least 1").arg(parser.value(rounds));
        return options;
    }
    if (parser.isSet(budget)) {
        bool ok = false;
        options.m_sideBudgetSeconds = parser.value(budget).toDouble(&ok);
        if (!ok || options.m_sideBudgetSeconds <= 0) {
            options.m_error = QStringLiteral("invalid --budget '%1': expected a number of seconds above 0").arg(parser.value(budget));
            return options;
        }
    }
    if (parser.isSet(scenes)) {
        QStringList known;
        const QList<BenchScene> catalog = BenchScene::catalog();
        for (const BenchScene &scene : catalog)
            known.append(scene.name);
        // Empty parts are dropped: "a,,b" asks for two scenes and "," for none. A name given twice
        // is kept twice, yet the runner only tests for membership and runs the scene once.
        const QStringList requested = parser.value(scenes).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &name : requested) {
            if (!known.contains(name.trimmed())) {
                options.m_error = QStringLiteral("unknown scene '%1'; the scenes are %2").arg(name, known.join(QLatin1Char(',')));
                return options;
            }
            options.m_sceneNames.append(name.trimmed());
        }
        // An empty list means every scene to the runner, so `--scenes ,` has to fail here or it
        // would start the whole run.
        if (options.m_sceneNames.isEmpty()) {
            options.m_error = QStringLiteral("--scenes names no scene");
            return options;
        }
    }
    return options;
}
