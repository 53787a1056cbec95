#include "RunnerOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
// Beyond this an offscreen framebuffer is unlikely to be allocatable anywhere.
constexpr int maximumWindowSide = 16384;
// A headless run without --frames still has to end.
constexpr int defaultHeadlessFrames = 1;

QString usage()
{
    return QStringLiteral(
        "Usage: kelvo [options] <main.qml | game directory>\n"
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
        "  --help                 show this text\n");
}
} // namespace

QString RunnerOptions::helpText()
{
    return usage();
}

bool RunnerOptions::parseSize(const QString &text, QSize *size)
{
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

RunnerOptions RunnerOptions::parse(const QStringList &arguments)
{
    RunnerOptions options;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption headless(QStringLiteral("headless"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption frames(QStringLiteral("frames"), QString(), QStringLiteral("N"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("FILE.png"));
    const QCommandLineOption logWindow(QStringLiteral("log-window"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({headless, size, frames, screenshot, logWindow, quiet, verbose, help});

    if (!parser.parse(arguments)) {
        options.m_error = parser.errorText();
        return options;
    }
    if (parser.isSet(help)) {
        options.m_help = true;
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
    options.m_windowSizeGiven = parser.isSet(size);
    if (options.m_windowSizeGiven && !parseSize(parser.value(size), &options.m_windowSize)) {
        options.m_error = QStringLiteral("invalid --size '%1': expected WxH, for example 960x640").arg(parser.value(size));
        return options;
    }
    if (parser.isSet(frames)) {
        bool ok = false;
        options.m_frames = parser.value(frames).toInt(&ok);
        if (!ok || options.m_frames < 1) {
            options.m_error = QStringLiteral("invalid --frames '%1': expected a whole number of at least 1").arg(parser.value(frames));
            return options;
        }
    } else if (options.m_headless) {
        options.m_frames = defaultHeadlessFrames;
    }
    if (parser.isSet(screenshot)) {
        options.m_screenshotFile = parser.value(screenshot);
        if (options.m_screenshotFile.isEmpty()) {
            options.m_error = QStringLiteral("--screenshot needs a file name");
            return options;
        }
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        options.m_error = QStringLiteral("no game given: name a main.qml file or a game directory");
        return options;
    }
    if (positional.size() > 1) {
        options.m_error = QStringLiteral("only one game can run at a time, got: %1").arg(positional.join(QLatin1Char(' ')));
        return options;
    }
    options.m_target = positional.first();
    return options;
}
