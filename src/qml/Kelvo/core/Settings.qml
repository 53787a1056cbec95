import QtQuick 2.15
import Kelvo 1.0

// The game's common preferences, loaded at start and written back whenever they change. The language is kept by
// the translation object, not in this database.
Storage {
    id: settings

    databaseName: "settings"

    property bool soundEnabled: true
    property bool musicEnabled: true
    property bool particlesEnabled: true
    property int maximumHighscore: 0
    property string username
    property var customData: ({})
    property string language
    // Names of the properties above that are neither loaded nor stored.
    property var ignoredPropertiesForStoring
    property bool fullyCompleted: false

    function isIgnoredProperty(propertyName) {
        if (!Array.isArray(ignoredPropertiesForStoring) || ignoredPropertiesForStoring.indexOf(propertyName) === -1)
            return false
        console.log(KelvoLog.storage, "Settings: this property is ignored for storing:", propertyName)
        return true
    }

    // The stored value replaces the property's; with nothing stored, the property's value is stored.
    function loadUserSettingOrStoreIfNotExisting(propertyName) {
        if (isIgnoredProperty(propertyName))
            return
        var storedValue = getValue(propertyName)
        if (storedValue === undefined) {
            if (settings[propertyName] !== undefined)
                storePropertyToDatabase(propertyName)
            return
        }
        try {
            settings[propertyName] = storedValue
        } catch (error) {
            console.warn("Settings: the stored value of", propertyName, "does not fit the property, keeping its value:",
                         error.message)
        }
    }

    function storePropertyToDatabase(propertyName) {
        if (!isIgnoredProperty(propertyName))
            setValue(propertyName, settings[propertyName])
    }

    // Values given before start-up are not stored: loading decides between them and the stored ones.
    function storeChangedProperty(propertyName) {
        if (fullyCompleted)
            storePropertyToDatabase(propertyName)
    }

    onSoundEnabledChanged: storeChangedProperty("soundEnabled")
    onMusicEnabledChanged: storeChangedProperty("musicEnabled")
    onParticlesEnabledChanged: storeChangedProperty("particlesEnabled")
    onMaximumHighscoreChanged: storeChangedProperty("maximumHighscore")
    onUsernameChanged: storeChangedProperty("username")
    onCustomDataChanged: storeChangedProperty("customData")

    onLanguageChanged: {
        if (language !== translation.activeLanguage) {
            translation.selectLanguage(language)
            // The language could not be loaded: show the one that is active.
            if (translation.activeLanguage !== language)
                language = translation.activeLanguage
        }
        translation.storeActiveLanguage()
    }

    Component.onCompleted: {
        console.log(KelvoLog.storage, "Settings: onCompleted()", "soundEnabled:", soundEnabled, "musicEnabled:", musicEnabled)
        var storedProperties = ["soundEnabled", "musicEnabled", "particlesEnabled", "customData", "maximumHighscore",
                                "username"]
        for (var i = 0; i < storedProperties.length; ++i)
            loadUserSettingOrStoreIfNotExisting(storedProperties[i])
        language = translation.activeLanguage
        translation.storeActiveLanguage()
        fullyCompleted = true
    }
}
