#pragma once

// The runner's terminal log: every message on standard error, a game's console and script lines
// prefixed with their document and line where the message does not already name them. Installed
// before the application exists, so it is the handler the module switches the log back to.
class RunnerLog
{
public:
    enum class Detail { Quiet, Normal, Verbose };

    // Verbose also lets the informational lines of Kelvo's own categories ("kelvo.*") through; quiet
    // drops every message, including those written before the game decides on its log.
    static void install(Detail detail);
};
