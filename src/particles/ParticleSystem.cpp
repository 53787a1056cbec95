/*
 * Passes the parent item to the observer base and does nothing more.
 */
#include "ParticleSystem.h"

ParticleSystem::ParticleSystem(QQuickItem *parent)
    : VisualItemPropertyObserver(parent)
{
}
