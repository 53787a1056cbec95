import QtQuick

ParticlesPeer { count: 10000 }
