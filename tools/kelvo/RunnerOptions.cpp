/*
 * Turns a command line into one RunnerOptions value. parse() reads the arguments with
 * QCommandLineParser, then checks them step by step and returns at the first problem with m_error
 * set, which makes isValid() false and leaves the fields of later steps at their defaults. Help
 * and --new return before the options of a run are looked at, so neither has a target. A result
 * that gets through every step names exactly one game.
 */
#include "RunnerOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
// Beyond this an offscreen framebuffer is unlikely to be allocatable anywhere.
constexpr int maximumWindowSide = 16384;
// A headless run without --frames still has to end.
constexpr int defaultHeadlessFrames = 1;

// Written by hand, because the options in parse() carry no descriptions: a new option has to be
// added in both places. The defaults quoted here repeat m_windowSize and defaultHeadlessFrames and
// must change with them.
QString usage()
{
    return QStringLiteral(
        "Usage: kelvo [options] <main.qml | game directory>\n"
        "       kelvo --new NAME\n"
        "Runs a Kelvo game. A game directory holds qml/main.qml and optionally qml/config.json.\n"
        "\n"
        "Options:\n"
        "  --headless             render offscreen, without a window\n"
        "  --size WxH             engine window size in pixels (default 960x640)\n"
        "  --frames N             quit after N frames (headless frames last 1/60 s; headless default 1)\n"
        "  --screenshot FILE.png  write the last frame to FILE.png\n"
        "  --log-window           show the log messages in a window of their own\n"
        "  --quiet                print none of the game's log (warnings, errors, console output)\n"
        "  --verbose              also print the informational lines of Kelvo's subsystems\n"
        "  --new NAME             create the game folder NAME from the template and quit\n"
        "  --record FILE.json     record every input with its frame number (frames last 1/60 s)\n"
        "  --replay FILE.json     play a recording back (its window size and frame count unless given)\n"
        "  --profile              show the frame profiler over the game (F3 toggles it in a window)\n"
        "  --profile-out FILE     write each frame's profile as a Chrome trace-event file\n"
        "  --watch                reload the game's documents when a file in the game folder changes\n"
        "  --help                 show this text\n");
}
} // namespace

QString RunnerOptions::helpText()
{
    return usage();
}

// Writes *size only on success, so a refused text leaves the caller's default in place.
bool RunnerOptions::parseSize(const QString &text, QSize *size)
{
    // Five digits at most keep toInt() from overflowing. The pattern alone is not enough: "0x640"
    // and "99999x640" both match it and are turned down by the range check below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > maximumWindowSide || height > maximumWindowSide)
        return false;
    *size = QSize(width, height);
    return true;
}

RunnerOptions RunnerOptions::parse(const QStringList &arguments, const QString &builtInGame)
{
    RunnerOptions options;
    QCommandLineParser parser;
    // Makes "-frames 3" mean the same as "--frames 3" instead of a bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption headless(QStringLiteral("headless"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption frames(QStringLiteral("frames"), QString(), QStringLiteral("N"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("FILE.png"));
    const QCommandLineOption logWindow(QStringLiteral("log-window"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption record(QStringLiteral("record"), QString(), QStringLiteral("FILE.json"));
    const QCommandLineOption replay(QStringLiteral("replay"), QString(), QStringLiteral("FILE.json"));
    const QCommandLineOption profile(QStringLiteral("profile"));
    const QCommandLineOption profileOut(QStringLiteral("profile-out"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption watch(QStringLiteral("watch"));
    const QCommandLineOption newGame(QStringLiteral("new"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({headless, size, frames, screenshot, logWindow, quiet, verbose, record, replay, profile, profileOut,
                       watch, newGame, help});

    // parse() reports failure through its result, where process() would print the error and end
    // the program itself. It skips the first argument as the program name, so the list has to
    // include it. An unknown option or a missing value ends here, even next to --help.
    if (!parser.parse(arguments)) {
        options.m_error = parser.errorText();
        return options;
    }
    // Comes before the value checks, so "--help --frames 0" still shows the help. The result
    // counts as valid with an empty target, so a caller has to ask helpRequested() before using
    // the target.
    if (parser.isSet(help)) {
        options.m_help = true;
        return options;
    }

    // Options of a run given along with --new are neither checked nor stored. A stray name is an
    // error: "--new Foo bar" asks to drop 'bar'.
    if (parser.isSet(newGame)) {
        options.m_newGame = parser.value(newGame);
        if (options.m_newGame.isEmpty())
            options.m_error = QStringLiteral("--new needs the name of the game folder to create");
        else if (!parser.positionalArguments().isEmpty())
            options.m_error = QStringLiteral("--new creates a game and runs none: drop '%1'")
                                  .arg(parser.positionalArguments().join(QLatin1Char(' ')));
        return options;
    }

    options.m_headless = parser.isSet(headless);
    options.m_logWindow = parser.isSet(logWindow);
    options.m_quiet = parser.isSet(quiet);
    options.m_verbose = parser.isSet(verbose);
    if (options.m_quiet && options.m_verbose) {
        options.m_error = QStringLiteral("--quiet and --verbose contradict each other");
        return options;
    }
    // Kept apart from the size itself, so that an explicit "--size 960x640" can be told from the
    // same default.
    options.m_windowSizeGiven = parser.isSet(size);
    if (options.m_windowSizeGiven && !parseSize(parser.value(size), &options.m_windowSize)) {
        options.m_error = QStringLiteral("invalid --size '%1': expected WxH, for example 960x640").arg(parser.value(size));
        return options;
    }
    options.m_recordFile = parser.value(record);
    options.m_replayFile = parser.value(replay);
    // value() is empty both for an absent option and for one given an empty name; isSet() tells
    // them apart. After this check an empty file name simply means the option was not used.
    if ((parser.isSet(record) && options.m_recordFile.isEmpty()) || (parser.isSet(replay) && options.m_replayFile.isEmpty())) {
        options.m_error = QStringLiteral("--record and --replay need a file name");
        return options;
    }
    if (!options.m_recordFile.isEmpty() && !options.m_replayFile.isEmpty()) {
        options.m_error = QStringLiteral("--record and --replay cannot be used together");
        return options;
    }
    options.m_profile = parser.isSet(profile);
    options.m_profileFile = parser.value(profileOut);
    if (parser.isSet(profileOut) && options.m_profileFile.isEmpty()) {
        options.m_error = QStringLiteral("--profile-out needs a file name");
        return options;
    }
    options.m_watch = parser.isSet(watch);
    // Tells an explicit "--frames 1" from the headless default of 1, which look the same in
    // m_frames.
    options.m_framesGiven = parser.isSet(frames);
    if (parser.isSet(frames)) {
        bool ok = false;
        // ok turns false for text such as "1.5" and for numbers too large for an int; "0" converts
        // and is refused by the lower bound.
        options.m_frames = parser.value(frames).toInt(&ok);
        if (!ok || options.m_frames < 1) {
            options.m_error = QStringLiteral("invalid --frames '%1': expected a whole number of at least 1").arg(parser.value(frames));
            return options;
        }
    } else if (options.m_headless) {
        // Only headless runs get this default; in a window the count stays at -1, which sets no
        // limit.
        options.m_frames = defaultHeadlessFrames;
    }
    if (parser.isSet(screenshot)) {
        options.m_screenshotFile = parser.value(screenshot);
        if (options.m_screenshotFile.isEmpty()) {
            options.m_error = QStringLiteral("--screenshot needs a file name");
            return options;
        }
    }

    // The built-in game only fills an empty list, so a game named on the command line takes its
    // place rather than counting as a second one.
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() && !builtInGame.isEmpty())
        positional.append(builtInGame);
    if (positional.isEmpty()) {
        options.m_error = QStringLiteral("no game given: name a main.qml file or a game directory");
        return options;
    }
    if (positional.size() > 1) {
        options.m_error = QStringLiteral("only one game can run at a time, got: %1").arg(positional.join(QLatin1Char(' ')));
        return options;
    }
    // Stored as typed; whether it is a file, a directory or there at all is not checked here.
    options.m_target = positional.first();
    return options;
}
