/*
 * Stores one gesture step's values, which no handler can change afterwards.
 */
#include "MultiTouchEvent.h"

MultiTouchEvent::MultiTouchEvent(const Values &values)
    : m_values(values)
{
}
