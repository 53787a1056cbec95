import QtQuick

Bridge { count: 10000 }
