pragma Singleton
import QtQml

// The logging categories of Kelvo's components. Their informational lines (console.log and
// console.info with a category) are off unless QT_LOGGING_RULES or the runner's --verbose switch
// them on, for example "kelvo.entities.debug=true"; warnings always pass.
QtObject {
    readonly property LoggingCategory entities: LoggingCategory {
        name: "kelvo.entities"
        defaultLogLevel: LoggingCategory.Warning
    }
    readonly property LoggingCategory scenes: LoggingCategory {
        name: "kelvo.scenes"
        defaultLogLevel: LoggingCategory.Warning
    }
    readonly property LoggingCategory storage: LoggingCategory {
        name: "kelvo.storage"
        defaultLogLevel: LoggingCategory.Warning
    }
    readonly property LoggingCategory audio: LoggingCategory {
        name: "kelvo.audio"
        defaultLogLevel: LoggingCategory.Warning
    }
    readonly property LoggingCategory files: LoggingCategory {
        name: "kelvo.files"
        defaultLogLevel: LoggingCategory.Warning
    }
    readonly property LoggingCategory scripts: LoggingCategory {
        name: "kelvo.scripts"
        defaultLogLevel: LoggingCategory.Warning
    }
}
