import QtQuick
import Kelvo 1.0

Item {
    FileUtils {
    }
}
