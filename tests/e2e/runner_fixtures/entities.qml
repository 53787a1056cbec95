import QtQuick 2.15
import Kelvo 1.0

GameWindow {
    EntityManager {
        id: entityManager
        entityContainer: scene
    }
    Scene {
        id: scene
    }
}
