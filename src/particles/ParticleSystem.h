#pragma once

#include "bridge/VisualItemPropertyObserver.h"

// The native base of the Particles component: the component keeps every emitter parameter as a plain
// property and asks EngineParticleManager, through its signals, to start and stop the engine systems.
class ParticleSystem : public VisualItemPropertyObserver
{
    Q_OBJECT

public:
    enum Status { Ready = 0, Loading = 1, Error = 2, Playing = 3, RequestsPlay = 4 };
    Q_ENUM(Status)
    enum PositionType { Free = 0, Relative = 1, Grouped = 2 };
    Q_ENUM(PositionType)
    enum EmitterType { Gravity = 0, Radius = 1 };
    Q_ENUM(EmitterType)
    enum Duration { Infinite = -2 };
    Q_ENUM(Duration)
    enum BlendFunction { GL_ONE = 1, GL_SRC_ALPHA = 770, GL_ONE_MINUS_SRC_ALPHA = 771 };
    Q_ENUM(BlendFunction)

    explicit ParticleSystem(QQuickItem *parent = nullptr);
};
